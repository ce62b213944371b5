// EngBrowser_WebKit.cpp - the browser window on WebKitGTK: a GTK window holding one web view. Built
// as the module libzorvik_browser.so, which the engine loads the first time a page is opened
// (EngBrowserModule.h): it calls the engine only through the host table it is handed.
//
// Each opened browser has its own ephemeral web context: nothing of a sign-in (cookies, caches) is
// written to disk, and closing the browser ends its web and network processes with it. The page
// body is read by running a script in the page, answered asynchronously; the read waits for the
// answer (turning GTK's loop) for a bounded time, so a read stays one call for the game.
#include "EngBrowser.h"
#include "EngBrowserModule.h"
#include "EngDebug.h"  // ENG_FN only: the module links nothing of the engine

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

struct EngBrowserView
{
  GtkWidget* window = nullptr;          // null once destroyed (by Close or by the player)
  WebKitWebView* web = nullptr;         // the window's child; null with it
  WebKitWebContext* context = nullptr;  // owned reference
};

namespace
{
const EngBrowserModuleHost* g_host = nullptr;

void LogError(const char* fn, const char* format, const char* text)
{
  char line[1024];
  snprintf(line, sizeof(line), format, text);
  g_host->logError(fn, line);
}

// How long a read of the page body waits for the page to answer.
constexpr gint64 kScriptWaitMicroseconds = 3 * G_USEC_PER_SEC;

bool IsWebAddress(const char* url)
{
  return g_ascii_strncasecmp(url, "http://", 7) == 0 || g_ascii_strncasecmp(url, "https://", 8) == 0;
}

void OnWindowDestroyed(GtkWidget*, gpointer data)
{
  auto* view = static_cast<EngBrowserView*>(data);
  view->window = nullptr;
  view->web = nullptr;
}

// The window shows the page's title, as a browser's does.
void OnTitleChanged(WebKitWebView* web, GParamSpec*, gpointer data)
{
  auto* view = static_cast<EngBrowserView*>(data);
  const char* title = webkit_web_view_get_title(web);
  if (view->window)
    gtk_window_set_title(GTK_WINDOW(view->window), title ? title : "");
}

// Pages that open a new window (target="_blank", window.open) continue in this one.
gboolean OnDecidePolicy(WebKitWebView* web, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
    webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && IsWebAddress(uri))
    webkit_web_view_load_uri(web, uri);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// One script run in the page. When the reader stops waiting it abandons the call, and the answer,
// whenever it comes, frees it.
struct ScriptCall
{
  bool done = false;
  bool abandoned = false;
  bool gotText = false;  // false: the script gave null (no body) or failed
  std::string text;
  std::string error;
};

void OnScriptDone(GObject* source, GAsyncResult* result, gpointer data)
{
  auto* call = static_cast<ScriptCall*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (error)
  {
    call->error = error->message;
    g_error_free(error);
  }
  else if (value && jsc_value_is_string(value))
  {
    char* text = jsc_value_to_string(value);
    call->text = text ? text : "";
    call->gotText = true;
    g_free(text);
  }
  if (value)
    g_object_unref(value);
  if (call->abandoned)
    delete call;
  else
    call->done = true;
}

const char* ReadBody(EngBrowserView* view, std::string* utf8)
{
  static const char kScript[] = "document.body ? document.body.outerHTML : null";
  auto* call = new ScriptCall;
  GCancellable* cancel = g_cancellable_new();
  webkit_web_view_evaluate_javascript(view->web, kScript, -1, nullptr, nullptr, cancel, OnScriptDone, call);
  gint64 deadline = g_get_monotonic_time() + kScriptWaitMicroseconds;
  while (!call->done && g_get_monotonic_time() < deadline)
    if (!g_main_context_iteration(nullptr, FALSE))
      g_usleep(1000);
  const char* failure = nullptr;
  if (!call->done)
  {
    call->abandoned = true;
    g_cancellable_cancel(cancel);  // the answer still comes (as cancelled) and frees the call
    failure = "Could not get html body. (the page did not answer)";
  }
  else
  {
    if (!call->error.empty())
      LogError(ENG_FN, "Script failed: %s", call->error.c_str());
    if (call->gotText)
      *utf8 = std::move(call->text);
    else
      failure = "Could not get html body.";
    delete call;
  }
  g_object_unref(cancel);
  return failure;
}
EngBrowserView* Open(const char* url)
{
  if (!IsWebAddress(url))
  {
    LogError(ENG_FN, "Only web addresses (http, https) are opened <%s>", url);
    return nullptr;
  }
  if (!g_host->gtkStart())
    return nullptr;
  auto* view = new EngBrowserView;
  view->context = webkit_web_context_new_ephemeral();
  // The pages are the web's: their processes run in WebKit's sandbox (bubblewrap). Where it cannot
  // run, WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 in the environment turns it off.
  webkit_web_context_set_sandbox_enabled(view->context, TRUE);
  view->web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(view->context));
  view->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(view->window), GTK_WIDGET(view->web));
  g_signal_connect(view->window, "destroy", G_CALLBACK(OnWindowDestroyed), view);
  g_signal_connect(view->web, "notify::title", G_CALLBACK(OnTitleChanged), view);
  g_signal_connect(view->web, "decide-policy", G_CALLBACK(OnDecidePolicy), view);
  gtk_widget_show(GTK_WIDGET(view->web));  // the window itself stays hidden until shown
  webkit_web_view_load_uri(view->web, url);
  return view;
}

bool Show(EngBrowserView* view, int x, int y, int width, int height)
{
  if (!view->window)
    return false;
  GtkWindow* window = GTK_WINDOW(view->window);
  gtk_window_set_default_size(window, width, height);
  gtk_window_resize(window, width, height);
  gtk_window_move(window, x, y);
  gtk_window_set_keep_above(window, TRUE);
  gtk_widget_show_all(view->window);
  gtk_window_present(window);
  g_host->gtkPump();
  return view->window && gtk_widget_get_window(view->window) != nullptr;
}

const char* Read(EngBrowserView* view, int what, std::string* utf8)
{
  utf8->clear();
  g_host->gtkPump();  // what the page did since the last frame
  switch (what)
  {
  case ENG_BROWSER_URL:
  {
    if (!view->web)
      return "Could not get URL";
    const char* uri = webkit_web_view_get_uri(view->web);
    *utf8 = uri ? uri : "";
    return nullptr;
  }
  case ENG_BROWSER_TITLE:
  {
    if (!view->web)
      return "Could not get document.";
    const char* title = webkit_web_view_get_title(view->web);
    *utf8 = title ? title : "";
    return nullptr;
  }
  case ENG_BROWSER_HTML:
    if (!view->web)
      return "Could not get document.";
    return ReadBody(view, utf8);
  }
  return "Unknown text";
}

void Close(EngBrowserView* view)
{
  if (view->window)
  {
    // No handler may reach the view after it is freed, whenever GTK lets go of the widgets.
    g_signal_handlers_disconnect_by_data(view->web, view);
    g_signal_handlers_disconnect_by_data(view->window, view);
    // A load still starting when its context goes makes the network process complain.
    webkit_web_view_stop_loading(view->web);
    gtk_widget_destroy(view->window);
  }
  if (view->context)
    g_object_unref(view->context);
  delete view;
  g_host->gtkPump();
}
}  // namespace

extern "C" __attribute__((visibility("default"))) const EngBrowserModule* EngBrowserModuleGet(
  const EngBrowserModuleHost* host)
{
  static const EngBrowserModule kModule = {Open, Show, Read, Close};
  g_host = host;
  return &kModule;
}
