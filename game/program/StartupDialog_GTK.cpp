// StartupDialog_GTK.cpp - the start-up settings dialog as a GTK 3 dialog.
//
// The dialog shows the model's state: after each action of the player the model acts and every control
// is set again from its state (signals are ignored while that happens). Texts arrive in the game's
// narrow text and are converted to UTF-8 here. The dialog runs modally before the game's window exists;
// once it is gone, GTK's pending events are drained so nothing of it is left when SDL opens the window.
// A SIGTERM or SIGINT only raises the engine's flag, which the game's main loop reads; the dialogs' own
// modal loops never would, so while one runs a short timer reads it and answers the dialog as closed.
#include "StartupDialogView.h"

#include "EngCharset.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngGtk.h"
#include "EngMain.h"
#include "Main.h"
#include "StartupDialog.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <map>
#include <string>

namespace
{
constexpr int kResponsePlay = 1;

struct View
{
  StartupDialogModel* model = nullptr;
  GtkWidget* dialog = nullptr;
  std::map<int, GtkWidget*> controls;  // by control identifier
  bool updating = false;               // set while the controls are set from the state
  GtkSizeGroup* labels = nullptr;      // both frames' label columns share one width
};

View* g_view = nullptr;
void (*g_shownHook)(void*) = nullptr;
void* g_shownHookData = nullptr;

const char kIdKey[] = "startup-control";

int ControlId(gpointer widget) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kIdKey)); }

std::string Utf8(const std::string& narrow) { return EngCharsetCp1252ToUtf8(narrow); }

GtkWidget* Remember(View* view, int control, GtkWidget* widget)
{
  g_object_set_data(G_OBJECT(widget), kIdKey, GINT_TO_POINTER(control));
  view->controls[control] = widget;
  return widget;
}

const int kListControls[] = {STARTUP_MODES, STARTUP_ANTI_ALIASING, STARTUP_VERTICAL_SYNC, STARTUP_MOUSE_SYNC,
                             STARTUP_CURSOR_TYPE, STARTUP_SOUND, STARTUP_TABLE_TEXTURES, STARTUP_ROOM_TEXTURES};

// A list's label shares the list's visibility.
struct ListLabel
{
  int list, label;
};
const ListLabel kListLabels[] = {
  {STARTUP_MODES, STARTUP_MODES_LABEL}, {STARTUP_ANTI_ALIASING, STARTUP_ANTI_ALIASING_LABEL},
  {STARTUP_VERTICAL_SYNC, STARTUP_VERTICAL_SYNC_LABEL}, {STARTUP_MOUSE_SYNC, STARTUP_MOUSE_SYNC_LABEL},
  {STARTUP_CURSOR_TYPE, STARTUP_CURSOR_TYPE_LABEL}, {STARTUP_SOUND, STARTUP_SOUND_LABEL},
  {STARTUP_TABLE_TEXTURES, STARTUP_TABLE_TEXTURES_LABEL}, {STARTUP_ROOM_TEXTURES, STARTUP_ROOM_TEXTURES_LABEL}};

// Sets every text in the current language (the start, and after a flag changed the language).
void SetTexts(View* view)
{
  for (auto& [control, widget] : view->controls)
  {
    std::string text = control == STARTUP_VERSION ? view->model->VersionText() : StartupDialogModel::Text(control);
    if (text.empty())
      continue;
    if (GTK_IS_FRAME(widget))
      gtk_frame_set_label(GTK_FRAME(widget), Utf8(text).c_str());
    else if (GTK_IS_LABEL(widget))
      gtk_label_set_text(GTK_LABEL(widget), Utf8(text).c_str());
    else if (GTK_IS_BUTTON(widget) && !gtk_button_get_image(GTK_BUTTON(widget)))
      gtk_button_set_label(GTK_BUTTON(widget), Utf8(text).c_str());
  }
}

// Sets every control from the model's state.
void Update(View* view)
{
  view->updating = true;
  const StartupDialogState& state = view->model->State();
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(view->controls[STARTUP_WINDOWED]), state.windowed);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(view->controls[STARTUP_FULL_SCREEN]), !state.windowed);
  for (int control : kListControls)
  {
    const StartupBox* box = view->model->Box(control);
    GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(view->controls[control]);
    gtk_combo_box_text_remove_all(combo);
    for (const std::string& item : box->items)
      gtk_combo_box_text_append_text(combo, Utf8(item).c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), box->selected);
    gtk_widget_set_sensitive(GTK_WIDGET(combo), box->enabled);
    gtk_widget_set_visible(GTK_WIDGET(combo), box->shown);
  }
  for (const ListLabel& l : kListLabels)
    gtk_widget_set_visible(view->controls[l.label], view->model->Box(l.list)->shown);
  gtk_widget_set_sensitive(view->controls[STARTUP_PLAY], state.playEnabled);
  view->updating = false;
}

// How often a modal dialog looks at the engine's quit flag: a signalled game ends within this.
constexpr guint kQuitCheckMs = 100;

gboolean CloseIfQuitSignalled(gpointer dialog)
{
  if (EngMainQuitSignalled())
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
  return G_SOURCE_CONTINUE;
}

// gtk_dialog_run, ended as by the close box once a signal asks the game to end. A help box run from
// the settings dialog has its own timer: each nested loop must end for the outer one to return.
int RunModal(GtkWidget* dialog)
{
  const guint timer = g_timeout_add(kQuitCheckMs, CloseIfQuitSignalled, dialog);
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  g_source_remove(timer);
  return response;
}

void ShowHelp(View* view, int control)
{
  std::string title, message;
  if (!StartupDialogModel::HelpFor(control, &title, &message))
    return;
  GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(view->dialog), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                          GTK_BUTTONS_OK, "%s", Utf8(message).c_str());
  gtk_window_set_title(GTK_WINDOW(box), Utf8(title).c_str());
  RunModal(box);
  gtk_widget_destroy(box);
}

void OnClicked(GtkWidget* widget, gpointer data)
{
  View* view = static_cast<View*>(data);
  if (view->updating)
    return;
  int control = ControlId(widget);
  if (StartupDialogModel::HelpFor(control, nullptr, nullptr))
  {
    ShowHelp(view, control);
    return;
  }
  if (view->model->Clicked(control) == 1)
  {
    gtk_dialog_response(GTK_DIALOG(view->dialog), kResponsePlay);
    return;
  }
  SetTexts(view);
  Update(view);
}

void OnToggled(GtkToggleButton* button, gpointer data)
{
  // Only the radio button that became active acts (the other one reports its release too).
  if (gtk_toggle_button_get_active(button))
    OnClicked(GTK_WIDGET(button), data);
}

void OnChanged(GtkComboBox* combo, gpointer data)
{
  View* view = static_cast<View*>(data);
  if (view->updating)
    return;
  view->model->Selected(ControlId(combo), gtk_combo_box_get_active(combo));
  Update(view);
}

GtkWidget* Label(View* view, int control, float xalign)
{
  GtkWidget* label = Remember(view, control, gtk_label_new(""));
  gtk_label_set_xalign(GTK_LABEL(label), xalign);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  return label;
}

GtkWidget* Button(View* view, int control)
{
  GtkWidget* button = Remember(view, control, gtk_button_new_with_label(""));
  g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), view);
  return button;
}

// One row of a settings grid: label, list, and a help button when there is one.
void AddListRow(View* view, GtkGrid* grid, int row, int label, int list, int help)
{
  GtkWidget* text = Label(view, label, 0.0f);
  gtk_size_group_add_widget(view->labels, text);
  gtk_grid_attach(grid, text, 0, row, 1, 1);
  GtkWidget* combo = Remember(view, list, gtk_combo_box_text_new());
  gtk_widget_set_hexpand(combo, TRUE);
  g_signal_connect(combo, "changed", G_CALLBACK(OnChanged), view);
  gtk_grid_attach(grid, combo, 1, row, 1, 1);
  if (help)
    gtk_grid_attach(grid, Button(view, help), 2, row, 1, 1);
}

GtkWidget* Frame(View* view, int control, GtkWidget** gridOut)
{
  GtkWidget* frame = Remember(view, control, gtk_frame_new(""));
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 8);
  gtk_container_add(GTK_CONTAINER(frame), grid);
  *gridOut = grid;
  return frame;
}

// A picture from the game's data; null when it is missing (the caller shows text instead).
GtkWidget* Picture(const char* file)
{
  if (!EngFileExists(file, 0))
  {
    DebugError(ENG_FN, "Missing picture <%s>", file);
    return nullptr;
  }
  return gtk_image_new_from_file(EngFileNativePath(file).c_str());
}

void Build(View* view)
{
  view->dialog = gtk_dialog_new();
  view->labels = gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL);
  GtkWindow* window = GTK_WINDOW(view->dialog);
  gtk_window_set_title(window, MainGetTitle());
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(view->dialog));
  gtk_box_set_spacing(GTK_BOX(content), 8);
  gtk_container_set_border_width(GTK_CONTAINER(content), 10);

  if (GtkWidget* banner = Picture(STARTUP_BANNER_FILE))
    gtk_box_pack_start(GTK_BOX(content), Remember(view, STARTUP_BANNER, banner), FALSE, FALSE, 0);

  GtkWidget* flags = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(flags, GTK_ALIGN_CENTER);
  for (int control = STARTUP_FLAG_FIRST; control <= STARTUP_FLAG_LAST; ++control)
  {
    const char* language = StartupDialogModel::FlagLanguage(control);
    char file[128];
    snprintf(file, sizeof(file), STARTUP_FLAG_FILE, language);
    GtkWidget* button = Remember(view, control, gtk_button_new());
    if (GtkWidget* picture = Picture(file))
      gtk_button_set_image(GTK_BUTTON(button), picture);
    else
      gtk_button_set_label(GTK_BUTTON(button), language);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_widget_set_tooltip_text(button, language);
    g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), view);
    gtk_box_pack_start(GTK_BOX(flags), button, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(content), flags, FALSE, FALSE, 0);

  GtkWidget* grid;
  GtkWidget* video = Frame(view, STARTUP_VIDEO_GROUP, &grid);
  GtkWidget* displayMode = Label(view, STARTUP_DISPLAY_MODE_TEXT, 0.0f);
  gtk_size_group_add_widget(view->labels, displayMode);
  gtk_grid_attach(GTK_GRID(grid), displayMode, 0, 0, 1, 1);
  GtkWidget* radios = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* full = Remember(view, STARTUP_FULL_SCREEN, gtk_radio_button_new_with_label(nullptr, ""));
  GtkWidget* windowed =
    Remember(view, STARTUP_WINDOWED, gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(full), ""));
  g_signal_connect(full, "toggled", G_CALLBACK(OnToggled), view);
  g_signal_connect(windowed, "toggled", G_CALLBACK(OnToggled), view);
  gtk_box_pack_start(GTK_BOX(radios), full, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(radios), windowed, FALSE, FALSE, 0);
  gtk_grid_attach(GTK_GRID(grid), radios, 1, 0, 2, 1);
  AddListRow(view, GTK_GRID(grid), 1, STARTUP_MODES_LABEL, STARTUP_MODES, 0);
  AddListRow(view, GTK_GRID(grid), 2, STARTUP_ANTI_ALIASING_LABEL, STARTUP_ANTI_ALIASING, STARTUP_ANTI_ALIASING_HELP);
  AddListRow(view, GTK_GRID(grid), 3, STARTUP_VERTICAL_SYNC_LABEL, STARTUP_VERTICAL_SYNC, STARTUP_VERTICAL_SYNC_HELP);
  gtk_box_pack_start(GTK_BOX(content), video, FALSE, FALSE, 0);

  GtkWidget* other = Frame(view, STARTUP_OTHER_GROUP, &grid);
  AddListRow(view, GTK_GRID(grid), 0, STARTUP_MOUSE_SYNC_LABEL, STARTUP_MOUSE_SYNC, STARTUP_MOUSE_SYNC_HELP);
  AddListRow(view, GTK_GRID(grid), 1, STARTUP_CURSOR_TYPE_LABEL, STARTUP_CURSOR_TYPE, STARTUP_CURSOR_TYPE_HELP);
  AddListRow(view, GTK_GRID(grid), 2, STARTUP_SOUND_LABEL, STARTUP_SOUND, 0);
  AddListRow(view, GTK_GRID(grid), 3, STARTUP_TABLE_TEXTURES_LABEL, STARTUP_TABLE_TEXTURES, 0);
  AddListRow(view, GTK_GRID(grid), 4, STARTUP_ROOM_TEXTURES_LABEL, STARTUP_ROOM_TEXTURES, 0);
  gtk_box_pack_start(GTK_BOX(content), other, FALSE, FALSE, 0);

  GtkWidget* links = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(links, GTK_ALIGN_CENTER);
  for (int control : {STARTUP_CHECK_VERSION, STARTUP_HOME_PAGE, STARTUP_FORUMS})
    gtk_box_pack_start(GTK_BOX(links), Button(view, control), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), links, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), Label(view, STARTUP_VERSION, 0.5f), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(content), Label(view, STARTUP_NOTE, 0.5f), FALSE, FALSE, 0);

  // PLAY is the default: Return presses it. Escape and the close box answer "deleted".
  GtkWidget* play = Remember(view, STARTUP_PLAY, gtk_button_new_with_label(""));
  g_signal_connect(play, "clicked", G_CALLBACK(OnClicked), view);
  gtk_widget_set_can_default(play, TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(play), GTK_STYLE_CLASS_SUGGESTED_ACTION);
  gtk_widget_set_size_request(play, 160, 40);
  gtk_widget_set_halign(play, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(content), play, FALSE, FALSE, 4);
  gtk_widget_grab_default(play);

  SetTexts(view);
  gtk_widget_show_all(view->dialog);
  Update(view);
  gtk_widget_grab_focus(play);
}

gboolean RunShownHook(gpointer)
{
  if (g_shownHook && g_view)
    g_shownHook(g_shownHookData);
  return G_SOURCE_REMOVE;
}

void OnMapped(GtkWidget*, GdkEvent*, gpointer)
{
  if (g_shownHook)
    g_idle_add(RunShownHook, nullptr);
}

GtkWidget* Control(int control)
{
  if (!g_view)
    return nullptr;
  auto it = g_view->controls.find(control);
  return it == g_view->controls.end() ? nullptr : it->second;
}
}  // namespace

int StartupDialogRunGtk(StartupDialogModel* model)
{
  if (!EngGtkStart())
    return 0;
  View view;
  view.model = model;
  Build(&view);
  g_view = &view;
  g_signal_connect(view.dialog, "map-event", G_CALLBACK(OnMapped), nullptr);
  gtk_window_present(GTK_WINDOW(view.dialog));
  int response = RunModal(view.dialog);
  g_view = nullptr;
  if (EngMainQuitSignalled())
    DebugInfo("Start-up settings: closed, the game was asked to end");
  gtk_widget_destroy(view.dialog);
  g_object_unref(view.labels);
  // Nothing of the dialog may be left for the game's window to inherit (a grab, a pending unmap).
  while (gtk_events_pending())
    gtk_main_iteration_do(FALSE);
  return response == kResponsePlay ? 1 : -1;
}

void StartupDialogSetShownHook(void (*hook)(void*), void* data)
{
  g_shownHook = hook;
  g_shownHookData = data;
}

bool StartupDialogViewPress(int control)
{
  GtkWidget* widget = Control(control);
  if (!widget || !GTK_IS_BUTTON(widget) || !gtk_widget_is_sensitive(widget))
    return false;
  if (GTK_IS_RADIO_BUTTON(widget))
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), TRUE);
  else
    gtk_button_clicked(GTK_BUTTON(widget));
  return true;
}

bool StartupDialogViewChoose(int control, int item)
{
  GtkWidget* widget = Control(control);
  if (!widget || !GTK_IS_COMBO_BOX(widget))
    return false;
  GtkTreeModel* items = gtk_combo_box_get_model(GTK_COMBO_BOX(widget));
  if (item < 0 || item >= gtk_tree_model_iter_n_children(items, nullptr))
    return false;
  gtk_combo_box_set_active(GTK_COMBO_BOX(widget), item);
  return true;
}

bool StartupDialogViewClose()
{
  if (!g_view)
    return false;
  // What the window manager's close box sends.
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(g_view->dialog)));
  event->any.send_event = TRUE;
  gtk_main_do_event(event);
  gdk_event_free(event);
  return true;
}

bool StartupDialogViewEscape()
{
  if (!g_view)
    return false;
  GdkWindow* window = gtk_widget_get_window(g_view->dialog);
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(window));
  event->key.send_event = TRUE;
  event->key.keyval = GDK_KEY_Escape;
  event->key.time = GDK_CURRENT_TIME;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_window_get_display(window)), GDK_KEY_Escape,
                                        &keys, &count) && count > 0)
    event->key.hardware_keycode = guint16(keys[0].keycode);
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_window_get_display(window))));
  gtk_main_do_event(event);
  gdk_event_free(event);
  return true;
}

bool StartupDialogViewGet(int control, bool* visible, bool* sensitive, std::string* text, int* items)
{
  GtkWidget* widget = Control(control);
  if (!widget)
    return false;
  if (visible)
    *visible = gtk_widget_get_visible(widget);
  if (sensitive)
    *sensitive = gtk_widget_get_sensitive(widget);
  if (items)
    *items = GTK_IS_COMBO_BOX(widget) ? gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(widget)), nullptr) : 0;
  if (text)
  {
    const char* t = nullptr;
    char* chosen = nullptr;
    if (GTK_IS_COMBO_BOX_TEXT(widget))
      t = chosen = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(widget));
    else if (GTK_IS_FRAME(widget))
      t = gtk_frame_get_label(GTK_FRAME(widget));
    else if (GTK_IS_LABEL(widget))
      t = gtk_label_get_text(GTK_LABEL(widget));
    else if (GTK_IS_BUTTON(widget))
      t = gtk_button_get_label(GTK_BUTTON(widget));
    *text = t ? t : "";
    g_free(chosen);
  }
  return true;
}

bool StartupDialogViewSaveScreenshot(const char* path)
{
  if (!g_view)
    return false;
  // The dialog draws itself into a picture of its own: reading the window back from the display would
  // catch whatever the display server had painted so far, which on a busy machine may be half of it.
  while (gtk_events_pending())
    gtk_main_iteration_do(FALSE);
  GtkWidget* dialog = g_view->dialog;
  const int width = gtk_widget_get_allocated_width(dialog), height = gtk_widget_get_allocated_height(dialog);
  if (width <= 1 || height <= 1)
    return false;
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(picture);
  gtk_widget_draw(dialog, cr);
  cairo_destroy(cr);
  const bool saved = cairo_surface_write_to_png(picture, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(picture);
  return saved;
}
