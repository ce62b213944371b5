// EngLazyLibrary_PC.cpp - GTK and libcurl, loaded when first used (see EngLazyLibrary_PC.h).
//
//   1. Loading and resolving
//   2. The functions the program calls
//
// A function of GTK or curl that a back end starts to call must be added to its list below: the game
// links neither library, so a missing entry is an undefined reference when the game is linked.
#include "EngLazyLibrary_PC.h"

#include "EngDebug.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

// ================================================================================================
// 1. Loading and resolving
// ================================================================================================
extern "C"
{
// Opens a shared library the first time it is needed and finds its functions by name. Each library
// has one record with the file name for dlopen, a name for messages and the handle, which stays
// null until loading succeeds. EngLazyLibraryLoad fills the handle, and EngLazyLibraryResolve
// calls it before looking up a function. The two name lists at the end are expanded once per
// library, each with its own record. A failed load is reported by the return value, while a failed
// lookup ends the process.
EngLazyLibrary g_engLazyGtk = {"libgtk-3.so.0", "GTK 3", nullptr};
// Many libcurl releases share this file name, so a successful load doesn't prove that each listed
// function exists. A name the installed library lacks shows up when it is resolved, not when the
// library is opened.
EngLazyLibrary g_engLazyCurl = {"libcurl.so.4", "libcurl", nullptr};
}

// May be called repeatedly and from several threads. A failure leaves the handle null, so the next
// call tries dlopen again. Code that can do without the library should ask here first, because a
// false can be handled while a failed EngLazyLibraryResolve stops the program.
bool EngLazyLibraryLoad(EngLazyLibrary* library)
{
#if defined(ZORVIK_LAZY_LIBRARIES)
  // Quick path without the lock once the library is open. Acquire pairs with the release store
  // below, so a thread that sees the handle also sees what dlopen set up before it.
  if (__atomic_load_n(&library->handle, __ATOMIC_ACQUIRE))
    return true;
  // One mutex serves all records, so loading curl waits while GTK is being opened. It isn't
  // recursive: a library constructor run by dlopen must not come back here for a library that is
  // still unloaded.
  static std::mutex loading;
  std::lock_guard<std::mutex> lock(loading);
  // Two threads can both find null above; the second gets the lock after the first has stored the
  // handle and must not open the library again. A plain read is enough, as the handle is written
  // only under this lock.
  if (library->handle)
    return true;
  // Global: what the library loads later itself (GTK's input and image modules, the web view's module)
  // finds it as if it had been linked.
  void* handle = dlopen(library->file, RTLD_LAZY | RTLD_GLOBAL);
  if (!handle)
  {
    // dlerror clears its text once it has been read, so it is called a single time and the result
    // kept; the file name stands in if it gives null.
    const char* reason = dlerror();
    DebugError(ENG_FN, "%s could not be loaded: %s", library->what, reason ? reason : library->file);
    return false;
  }
  // Stored last, so that no thread takes the quick path before dlopen has returned.
  __atomic_store_n(&library->handle, handle, __ATOMIC_RELEASE);
#endif
  // In a build without ZORVIK_LAZY_LIBRARIES only this line remains: the answer is true and the
  // handle stays null.
  return true;
}

#if defined(ZORVIK_LAZY_LIBRARIES)
extern "C" __attribute__((visibility("hidden"))) void* EngLazyLibraryResolve(EngLazyLibrary* library, void** slot,
                                                                            const char* name)
{
  // The library's own scope (it and what it links): GLib's functions are found through GTK's handle.
  void* function = EngLazyLibraryLoad(library) ? dlsym(library->handle, name) : nullptr;
  // Null means either that the library didn't open or that it has no such function. Both end the
  // process, so this function never returns null.
  if (!function)
  {
    DebugError(ENG_FN, "%s() was called but %s is not there: the program stops", name, library->what);
    fprintf(stderr, "%s() was called but %s could not be loaded\n", name, library->what);
    abort();
  }
  // Threads resolving the same name at once may each store here; they write the same address, so
  // no lock is needed.
  __atomic_store_n(slot, function, __ATOMIC_RELEASE);
  return function;
}
#endif

// ================================================================================================
// 2. The functions the program calls
// ================================================================================================
// GTK 3 and the libraries it brings (GDK, GdkPixbuf, GObject, GLib, cairo): the native window, the
// start-up dialog and the GTK start and pump.
#define ENG_GTK_FUNCTIONS(X, lib)                                                                       \
  X(lib, cairo_create) X(lib, cairo_destroy) X(lib, cairo_image_surface_create)                          \
  X(lib, cairo_surface_destroy) X(lib, cairo_surface_write_to_png)                                       \
  X(lib, g_clear_error) X(lib, g_free) X(lib, g_idle_add) X(lib, g_list_free)                            \
  X(lib, g_main_context_iteration) X(lib, g_object_get_data) X(lib, g_object_ref)                        \
  X(lib, g_object_set_data) X(lib, g_object_set_data_full) X(lib, g_object_unref)                        \
  X(lib, g_signal_connect_data) X(lib, g_source_remove) X(lib, g_timeout_add)                            \
  X(lib, g_type_check_instance_cast) X(lib, g_type_check_instance_is_a)                                  \
  X(lib, gdk_display_get_default) X(lib, gdk_display_get_default_seat) X(lib, gdk_display_get_monitor)   \
  X(lib, gdk_display_get_n_monitors) X(lib, gdk_display_get_primary_monitor) X(lib, gdk_event_free)      \
  X(lib, gdk_event_new) X(lib, gdk_event_set_device) X(lib, gdk_keymap_get_entries_for_keyval)           \
  X(lib, gdk_keymap_get_for_display) X(lib, gdk_monitor_get_geometry)                                    \
  X(lib, gdk_monitor_get_scale_factor) X(lib, gdk_pixbuf_new_from_file) X(lib, gdk_screen_get_default)   \
  X(lib, gdk_screen_get_resolution) X(lib, gdk_seat_get_keyboard) X(lib, gdk_window_get_display)         \
  X(lib, gdk_window_get_type)                                                                            \
  X(lib, gtk_bin_get_child) X(lib, gtk_bin_get_type) X(lib, gtk_box_get_type) X(lib, gtk_box_new)        \
  X(lib, gtk_box_pack_start) X(lib, gtk_box_set_spacing) X(lib, gtk_button_clicked)                      \
  X(lib, gtk_button_get_image) X(lib, gtk_button_get_label) X(lib, gtk_button_get_type)                  \
  X(lib, gtk_button_new) X(lib, gtk_button_new_with_label) X(lib, gtk_button_set_image)                  \
  X(lib, gtk_button_set_label) X(lib, gtk_button_set_relief) X(lib, gtk_combo_box_get_active)            \
  X(lib, gtk_combo_box_get_model) X(lib, gtk_combo_box_get_type) X(lib, gtk_combo_box_set_active)        \
  X(lib, gtk_combo_box_text_append_text) X(lib, gtk_combo_box_text_get_active_text)                      \
  X(lib, gtk_combo_box_text_get_type) X(lib, gtk_combo_box_text_new) X(lib, gtk_combo_box_text_remove_all) \
  X(lib, gtk_container_add) X(lib, gtk_container_get_type) X(lib, gtk_container_set_border_width)        \
  X(lib, gtk_css_provider_load_from_data) X(lib, gtk_css_provider_new) X(lib, gtk_dialog_get_content_area) \
  X(lib, gtk_dialog_get_type) X(lib, gtk_dialog_new) X(lib, gtk_dialog_response) X(lib, gtk_dialog_run)  \
  X(lib, gtk_disable_setlocale) X(lib, gtk_events_pending) X(lib, gtk_fixed_get_type) X(lib, gtk_fixed_new) \
  X(lib, gtk_fixed_put) X(lib, gtk_frame_get_label) X(lib, gtk_frame_get_type) X(lib, gtk_frame_new)     \
  X(lib, gtk_frame_set_label) X(lib, gtk_frame_set_label_align) X(lib, gtk_grid_attach)                  \
  X(lib, gtk_grid_get_type) X(lib, gtk_grid_new) X(lib, gtk_grid_set_column_spacing)                     \
  X(lib, gtk_grid_set_row_spacing) X(lib, gtk_image_new_from_file) X(lib, gtk_image_new_from_pixbuf)     \
  X(lib, gtk_init_check) X(lib, gtk_label_get_text) X(lib, gtk_label_get_type) X(lib, gtk_label_new)     \
  X(lib, gtk_label_set_justify) X(lib, gtk_label_set_line_wrap) X(lib, gtk_label_set_text)               \
  X(lib, gtk_label_set_xalign) X(lib, gtk_label_set_yalign) X(lib, gtk_main_do_event)                    \
  X(lib, gtk_main_iteration_do) X(lib, gtk_message_dialog_new) X(lib, gtk_radio_button_get_type)         \
  X(lib, gtk_radio_button_new_with_label) X(lib, gtk_radio_button_new_with_label_from_widget)            \
  X(lib, gtk_scrolled_window_get_type) X(lib, gtk_scrolled_window_new) X(lib, gtk_scrolled_window_set_policy) \
  X(lib, gtk_scrolled_window_set_shadow_type) X(lib, gtk_size_group_add_widget) X(lib, gtk_size_group_new) \
  X(lib, gtk_style_context_add_class) X(lib, gtk_style_context_add_provider)                             \
  X(lib, gtk_style_provider_get_type) X(lib, gtk_text_buffer_get_bounds) X(lib, gtk_text_buffer_get_text) \
  X(lib, gtk_text_buffer_set_text) X(lib, gtk_text_view_get_buffer) X(lib, gtk_text_view_get_type)       \
  X(lib, gtk_text_view_new) X(lib, gtk_text_view_set_justification) X(lib, gtk_toggle_button_get_active) \
  X(lib, gtk_toggle_button_get_type) X(lib, gtk_toggle_button_set_active)                                \
  X(lib, gtk_tree_model_iter_n_children) X(lib, gtk_widget_destroy) X(lib, gtk_widget_draw)              \
  X(lib, gtk_widget_get_allocated_height) X(lib, gtk_widget_get_allocated_width)                         \
  X(lib, gtk_widget_get_sensitive) X(lib, gtk_widget_get_style_context) X(lib, gtk_widget_get_type)      \
  X(lib, gtk_widget_get_visible) X(lib, gtk_widget_get_window) X(lib, gtk_widget_grab_default)           \
  X(lib, gtk_widget_grab_focus) X(lib, gtk_widget_is_sensitive) X(lib, gtk_widget_set_can_default)       \
  X(lib, gtk_widget_set_halign) X(lib, gtk_widget_set_hexpand) X(lib, gtk_widget_set_name)               \
  X(lib, gtk_widget_set_sensitive) X(lib, gtk_widget_set_size_request) X(lib, gtk_widget_set_tooltip_text) \
  X(lib, gtk_widget_set_visible) X(lib, gtk_widget_show_all) X(lib, gtk_window_get_type)                 \
  X(lib, gtk_window_get_window_type) X(lib, gtk_window_list_toplevels) X(lib, gtk_window_move)           \
  X(lib, gtk_window_new) X(lib, gtk_window_present) X(lib, gtk_window_set_default_size)                  \
  X(lib, gtk_window_set_position) X(lib, gtk_window_set_resizable) X(lib, gtk_window_set_title)
// Each X(lib, name) entry is expanded by the macro passed as X, with lib as the record: X(lib,
// g_free) goes with g_engLazyGtk although g_free belongs to GLib. Some names need not appear in a
// caller's source, because GTK's own macros call them: GTK_LABEL(w) uses gtk_label_get_type and
// g_type_check_instance_cast, and g_signal_connect uses g_signal_connect_data. A cast to a new
// widget type can therefore need an entry too.
ENG_LAZY_LIBRARY_STUBS(g_engLazyGtk, ENG_GTK_FUNCTIONS)

// libcurl: the web transfers, the internet worker and the updater's download.
#define ENG_CURL_FUNCTIONS(X, lib)                                                                      \
  X(lib, curl_easy_cleanup) X(lib, curl_easy_getinfo) X(lib, curl_easy_init) X(lib, curl_easy_perform)   \
  X(lib, curl_easy_setopt) X(lib, curl_easy_strerror) X(lib, curl_global_cleanup) X(lib, curl_global_init) \
  X(lib, curl_multi_add_handle) X(lib, curl_multi_cleanup) X(lib, curl_multi_info_read)                 \
  X(lib, curl_multi_init) X(lib, curl_multi_perform) X(lib, curl_multi_poll) X(lib, curl_multi_remove_handle) \
  X(lib, curl_multi_wakeup) X(lib, curl_slist_append) X(lib, curl_slist_free_all)
ENG_LAZY_LIBRARY_STUBS(g_engLazyCurl, ENG_CURL_FUNCTIONS)
