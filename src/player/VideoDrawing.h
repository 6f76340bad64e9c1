#pragma once

#include <QString>

#include <optional>

// How video pictures reach the window: through OpenGL (libmpv's OpenGL render API in an
// OpenGL widget) or in software (libmpv renders into an image that a plain widget paints, and
// the window uses no OpenGL at all). Chosen once per run, before the window is made.
namespace VideoDrawing {

enum class Path { OpenGL, Software };
enum class Preference { Automatic, OpenGL, Software };

// The stored form of a preference: "auto", "opengl" or "software"; anything else is Automatic.
Preference preferenceFromText(const QString &text);
QString preferenceText(Preference preference);

// Whether an OpenGL renderer string names a renderer that runs on the processor: Mesa's
// llvmpipe, softpipe and swrast, and the software renderers of Windows.
bool isSoftwareRenderer(const QString &renderer);

// What is known about the system's OpenGL when the choice is made.
struct Facts {
    // The renderer a probe found; an empty text when OpenGL could not be used at all; nothing
    // when no probe has answered yet.
    std::optional<QString> probedRenderer;
    // Signs read without touching OpenGL (see cheapSoftwareHint()).
    bool softwareHint = false;
};

// The preference decides when it names a path; Automatic draws in software when the probed
// renderer is a software one or OpenGL is missing, and, before any probe answered, when the
// cheap signs say so. OpenGL otherwise.
Path choose(Preference preference, const Facts &facts);

// Signs of a software renderer that cost no OpenGL: the environment forcing one
// (LIBGL_ALWAYS_SOFTWARE, GALLIUM_DRIVER=llvmpipe/softpipe, QT_XCB_GL_INTEGRATION=none,
// QT_OPENGL=software) or, on Linux, no graphics device at all (/dev/dri absent).
bool cheapSoftwareHint();

// The path of this run: set once at start, read by the video views. OpenGL by default.
void setCurrent(Path path);
Path current();

// Makes an OpenGL context on an offscreen surface and returns its renderer string, empty when
// none can be made. Needs a QGuiApplication; meant for a short-lived probe process, which
// keeps the driver's cost out of the program.
QString probeRenderer();

} // namespace VideoDrawing
