// SWin_GTK.cpp - the native window on GTK 3: a top-level window with a fixed-position container, the
// controls as GTK widgets, the background colour as the window's own style.
#include "SWin.h"

#include "EngCharset.h"
#include "EngDebug.h"
#include "EngGtk.h"
#include "EngMemory.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace
{
// Name under which CreateControl_PC stores a control's index on its widget, for the signal
// handlers to read back.
const char kIndexKey[] = "swin-index";

GtkWidget* Widget(void* handle) { return static_cast<GtkWidget*>(handle); }

// A widget without the stored value would read as index 0, the first control, so each widget with
// a handler must be given its index.
int ControlIndex(GtkWidget* widget) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kIndexKey)); }

// Runs however the window goes: by Escape, by the desktop's close button or by DestroyWindow_PC.
// The handles are therefore cleared in one place.
void OnDestroyed(GtkWidget*, gpointer swin) { static_cast<SWin*>(swin)->WindowDestroyed(); }

// Escape closes the window, as the key's release does on other desktops.
gboolean OnKeyReleased(GtkWidget* widget, GdkEventKey* event, gpointer)
{
  // FALSE passes other keys on to the focused control; TRUE ends the handling of Escape, whose
  // window is gone by then.
  if (event->keyval != GDK_KEY_Escape)
    return FALSE;
  gtk_widget_destroy(widget);
  return TRUE;
}

// A button has no selection, hence -1.
void OnClicked(GtkButton* button, gpointer swin) { static_cast<SWin*>(swin)->ControlActivated(ControlIndex(GTK_WIDGET(button)), -1); }

void OnSelectionChanged(GtkComboBox* box, gpointer swin)
{
  static_cast<SWin*>(swin)->ControlActivated(ControlIndex(GTK_WIDGET(box)), gtk_combo_box_get_active(box));
}

// The text view inside a multi-line field's scrolled window.
GtkTextBuffer* EditBuffer(void* handle)
{
  // A multi-line field's handle is the scrolled window, not the text view. The view scrolls by
  // itself, so GTK puts no viewport between them and it is the direct child.
  return gtk_text_view_get_buffer(GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(Widget(handle)))));
}

// The UTF-8 text of a control; false for a control without text.
bool ReadText(SWinButtonType type, void* handle, std::string* utf8)
{
  const char* text = nullptr;
  switch (type)
  {
  case SWIN_BUTTON_GROUP_BOX: text = gtk_frame_get_label(GTK_FRAME(Widget(handle))); break;
  case SWIN_BUTTON_TEXT: text = gtk_label_get_text(GTK_LABEL(Widget(handle))); break;
  case SWIN_BUTTON_PUSH: text = gtk_button_get_label(GTK_BUTTON(Widget(handle))); break;
  case SWIN_BUTTON_EDIT:
  {
    GtkTextIter start, end;
    GtkTextBuffer* buffer = EditBuffer(handle);
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // This text is a new copy and has to be freed, as has the drop-down's entry below. The labels
    // read above belong to their widgets and must not be freed.
    char* all = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    *utf8 = all ? all : "";
    g_free(all);
    return true;
  }
  case SWIN_BUTTON_DROP_DOWN:
  {
    char* entry = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(Widget(handle)));
    *utf8 = entry ? entry : "";
    g_free(entry);
    return true;
  }
  default: return false;
  }
  *utf8 = text ? text : "";
  return true;
}
}  // namespace

bool SWin::StartPlatform_PC() { return EngGtkStart(); }

void SWin::GetDesktop_PC(int* width, int* height, float* scale)
{
  // GTK places windows in its own (logical) pixels: the desktop is measured in them too.
  GdkDisplay* display = gdk_display_get_default();
  // Some desktops name no primary monitor; the first one is used then. With no monitor at all,
  // width and height keep the values the caller put in.
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  int factor = 1;
  if (monitor)
  {
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    *width = area.width;
    *height = area.height;
    factor = gdk_monitor_get_scale_factor(monitor);
  }
  // 96 dpi counts as scale 1, so 144 gives 1.5; an unset resolution is negative and gives 1. With
  // a GDK factor of 2 and 192 dpi the result is 2.0 / 2 = 1.
  double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
  *scale = dpi > 0 ? float(dpi / 96.0) : 1.0f;
  // A desktop scaled by GDK has both its resolution and its pixels scaled: not scaled twice.
  if (factor > 1)
    *scale /= float(factor);
}

bool SWin::CreateWindow_PC(const char* title, const int rect[4])
{
  // The rule selects the window by its widget name, so it must use the same className that is set
  // below. The colour holds red in the lowest byte: 0x0080ff becomes rgb(255, 128, 0).
  char rule[96];
  snprintf(rule, sizeof(rule), "#%s { background-color: rgb(%u, %u, %u); }", className, backgroundColour & 0xff,
           (backgroundColour >> 8) & 0xff, (backgroundColour >> 16) & 0xff);
  GtkCssProvider* style = gtk_css_provider_new();
  GError* error = nullptr;
  if (!gtk_css_provider_load_from_data(style, rule, -1, &error))
  {
    DebugError(ENG_FN, "RegisterClass() Failed: %s", error ? error->message : "");
    g_clear_error(&error);
    g_object_unref(style);
    return false;
  }
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(w, className);
  // Added to this window's style context alone, so other windows and the controls inside keep the
  // theme's look.
  gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(style),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_set_data_full(G_OBJECT(w), "swin-style", style, g_object_unref);  // freed with the window
  gtk_window_set_title(GTK_WINDOW(w), EngCharsetCp1252ToUtf8(title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(w), rect[2], rect[3]);
  gtk_window_move(GTK_WINDOW(w), rect[0], rect[1]);
  GtkWidget* area = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(w), area);
  g_signal_connect(w, "destroy", G_CALLBACK(OnDestroyed), this);
  g_signal_connect(w, "key-release-event", G_CALLBACK(OnKeyReleased), this);
  gtk_widget_show_all(w);
  // These are plain pointers without a reference of their own. GTK destroys the objects with the
  // window, and WindowDestroyed then sets them to null. They are set only on success.
  window = w;
  fixed = area;
  background = style;
  return true;
}

void SWin::DestroyWindow_PC()
{
  if (window)
    gtk_widget_destroy(Widget(window));  // OnDestroyed clears the handles
  EngGtkPump();                          // gone from the desktop even if no one pumps after
}

// Builds the widget, marks it with its index and puts it into the fixed container, which then owns
// it; the returned handle is only borrowed. For a picture, text is the file's path. An unknown
// type or an unreadable picture gives null, and nothing is added to the window.
void* SWin::CreateControl_PC(SWinButtonType type, const int rect[4], const char* text, int index)
{
  std::string utf8 = EngCharsetCp1252ToUtf8(text);
  GtkWidget* w = nullptr;
  switch (type)
  {
  case SWIN_BUTTON_GROUP_BOX: w = gtk_frame_new(utf8.c_str()); break;
  case SWIN_BUTTON_TEXT:
    w = gtk_label_new(utf8.c_str());
    gtk_label_set_xalign(GTK_LABEL(w), 0);
    gtk_label_set_yalign(GTK_LABEL(w), 0.5f);
    break;
  case SWIN_BUTTON_PUSH:
    w = gtk_button_new_with_label(utf8.c_str());
    g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), this);
    break;
  case SWIN_BUTTON_EDIT:
  {
    w = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(w), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(w), GTK_SHADOW_IN);
    GtkWidget* view = gtk_text_view_new();
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), utf8.c_str(), -1);
    gtk_container_add(GTK_CONTAINER(w), view);
    break;
  }
  case SWIN_BUTTON_DROP_DOWN:
    w = gtk_combo_box_text_new();
    g_signal_connect(w, "changed", G_CALLBACK(OnSelectionChanged), this);
    break;
  case SWIN_BUTTON_PICTURE:
  {
    GError* error = nullptr;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(utf8.c_str(), &error);
    if (!picture)
    {
      DebugError(ENG_FN, "CreateWindow() Failed: picture <%s>: %s", text, error ? error->message : "");
      g_clear_error(&error);
      return nullptr;
    }
    w = gtk_image_new_from_pixbuf(picture);
    // The image widget holds its own reference to the picture, so ours is given up.
    g_object_unref(picture);
    break;
  }
  default: return nullptr;
  }
  g_object_set_data(G_OBJECT(w), kIndexKey, GINT_TO_POINTER(index));
  // A drop-down list keeps its own height; a picture its own size.
  if (type != SWIN_BUTTON_PICTURE)
    gtk_widget_set_size_request(w, rect[2], type == SWIN_BUTTON_DROP_DOWN ? -1 : rect[3]);
  gtk_fixed_put(GTK_FIXED(Widget(fixed)), w, rect[0], rect[1]);
  gtk_widget_show_all(w);
  return w;
}

// False means that the type has no text. A drop-down list reports success although nothing
// changes.
bool SWin::SetText_PC(const Control& control, const char* text)
{
  std::string utf8 = EngCharsetCp1252ToUtf8(text);
  GtkWidget* w = Widget(control.handle);
  switch (control.type)
  {
  case SWIN_BUTTON_GROUP_BOX: gtk_frame_set_label(GTK_FRAME(w), utf8.c_str()); return true;
  case SWIN_BUTTON_TEXT: gtk_label_set_text(GTK_LABEL(w), utf8.c_str()); return true;
  case SWIN_BUTTON_PUSH: gtk_button_set_label(GTK_BUTTON(w), utf8.c_str()); return true;
  case SWIN_BUTTON_EDIT: gtk_text_buffer_set_text(EditBuffer(control.handle), utf8.c_str(), -1); return true;
  case SWIN_BUTTON_DROP_DOWN: return true;  // a drop-down list shows only its entries
  default: return false;
  }
}

// The widget's UTF-8 goes back to the game's Windows-1252 bytes. GetButtonText has already made
// sure that there is a buffer with room for at least one byte.
bool SWin::GetText_PC(const Control& control, char* buffer, int size)
{
  std::string utf8;
  if (!ReadText(control.type, control.handle, &utf8))
    return false;
  EngSafeStrcpy(buffer, EngCharsetUtf8ToCp1252(utf8).c_str(), unsigned(size));
  return true;
}

void SWin::SetAlign_PC(const Control& control, int align)
{
  // Any value other than centre is treated as right, so SetButtonTextAlign must hold back
  // SWIN_ALIGN_AS_CREATED.
  float x = align == SWIN_ALIGN_CENTRE ? 0.5f : 1.0f;
  GtkJustification justify = align == SWIN_ALIGN_CENTRE ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_RIGHT;
  GtkWidget* w = Widget(control.handle);
  switch (control.type)
  {
  case SWIN_BUTTON_GROUP_BOX: gtk_frame_set_label_align(GTK_FRAME(w), x, 0.5f); break;
  // The first call places the text block inside the label, the second lines up the rows of a text
  // with several lines. Both are needed.
  case SWIN_BUTTON_TEXT:
    gtk_label_set_xalign(GTK_LABEL(w), x);
    gtk_label_set_justify(GTK_LABEL(w), justify);
    break;
  case SWIN_BUTTON_PUSH:
    // The caption is a child widget of the button. It is checked, as a button may hold something
    // other than a label.
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(w)); label && GTK_IS_LABEL(label))
      gtk_label_set_xalign(GTK_LABEL(label), x);
    break;
  case SWIN_BUTTON_EDIT:
    gtk_text_view_set_justification(GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(w))), justify);
    break;
  default: break;
  }
}

// Handles at most one step and does not wait: 1 means nothing was pending, 2 that a step was run.
// 0 is left to ProcessAnyWindowsMessages, for a loop that is over.
int SWin::PumpOne_PC()
{
  if (!gtk_events_pending())
    return 1;
  gtk_main_iteration_do(FALSE);
  return 2;
}
