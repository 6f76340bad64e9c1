#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

// libmpv, loaded when first needed instead of at program start: it brings some two hundred
// libraries whose loading would otherwise delay the first screen by well over 100 ms. The
// root starts loading it in the background once the first screen is shown; an engine made
// before that finishes waits for it. Include this only in .cpp files.
namespace MpvLibrary {

// One malloc arena for the whole process; first thing in main, before any thread starts.
void useOneAllocatorArena();
// Starts loading on a background thread; returns at once. Repeated calls do nothing.
void preload();
// Loads (or waits for the background load); false when libmpv is not available. Any thread.
bool load();

// libmpv's functions, valid after load() returned true.
struct Api {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_set_property_async) set_property_async = nullptr;
    decltype(&::mpv_get_property_string) get_property_string = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_command_node_async) command_node_async = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_free) free = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;
};

const Api &api();

} // namespace MpvLibrary
