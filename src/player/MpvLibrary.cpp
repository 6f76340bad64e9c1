#include "player/MpvLibrary.h"

#include <QLibrary>

#include <malloc.h>

#include <mutex>
#include <thread>

namespace MpvLibrary {

namespace {
Api g_api;
bool g_loaded = false;
std::once_flag g_once;

template <typename F>
bool resolve(QLibrary &lib, F &target, const char *name)
{
    target = reinterpret_cast<F>(lib.resolve(name));
    return target != nullptr;
}

void doLoad()
{
    static QLibrary lib;
    lib.setFileNameAndVersion(QStringLiteral("mpv"), 2);
    if (!lib.load()) {
        lib.setFileNameAndVersion(QStringLiteral("mpv"), 1);
        if (!lib.load()) {
            qWarning("media engine: %s", qPrintable(lib.errorString()));
            return;
        }
    }
    Api a;
    const bool ok = resolve(lib, a.create, "mpv_create") && resolve(lib, a.initialize, "mpv_initialize")
        && resolve(lib, a.terminate_destroy, "mpv_terminate_destroy")
        && resolve(lib, a.set_option_string, "mpv_set_option_string")
        && resolve(lib, a.set_property_async, "mpv_set_property_async")
        && resolve(lib, a.get_property_string, "mpv_get_property_string")
        && resolve(lib, a.observe_property, "mpv_observe_property")
        && resolve(lib, a.command_async, "mpv_command_async")
        && resolve(lib, a.command_node_async, "mpv_command_node_async")
        && resolve(lib, a.wait_event, "mpv_wait_event")
        && resolve(lib, a.set_wakeup_callback, "mpv_set_wakeup_callback")
        && resolve(lib, a.error_string, "mpv_error_string") && resolve(lib, a.free, "mpv_free")
        && resolve(lib, a.render_context_create, "mpv_render_context_create")
        && resolve(lib, a.render_context_free, "mpv_render_context_free")
        && resolve(lib, a.render_context_render, "mpv_render_context_render")
        && resolve(lib, a.render_context_set_update_callback, "mpv_render_context_set_update_callback")
        && resolve(lib, a.render_context_update, "mpv_render_context_update");
    if (!ok) {
        qWarning("media engine: libmpv lacks a function: %s", qPrintable(lib.errorString()));
        return;
    }
    g_api = a;
    g_loaded = true;
}
} // namespace

// Every stream the engine opens is probed on a new thread with a zeroed 10 MiB buffer. With an
// arena per thread (glibc's default) that buffer is fresh memory at nearly every open, and its
// page faults cost 30-40 ms of a channel change or a file's start on a virtual machine. In one
// arena the freed buffer is found again; the process also keeps less memory (bench/README.md).
void useOneAllocatorArena()
{
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
}

void preload()
{
    static std::once_flag started;
    std::call_once(started, [] { std::thread([] { load(); }).detach(); });
}

bool load()
{
    std::call_once(g_once, doLoad);
    return g_loaded;
}

const Api &api()
{
    return g_api;
}

} // namespace MpvLibrary
