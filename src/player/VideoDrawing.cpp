/*
 * Decides whether video is drawn through OpenGL or in software, and keeps the decision in one
 * process-wide atomic. Preferences convert to and from short text. choose() lets an explicit
 * preference win; otherwise it uses a probed renderer string, or falls back to cheapSoftwareHint()
 * when no probe answered. probeRenderer() makes a throwaway context to read that string.
 * setCurrent() stores the outcome for current() to read from any thread.
 */
#include "player/VideoDrawing.h"

#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <atomic>

namespace VideoDrawing {

namespace {
// Atomic, so any thread can read the path without a lock; it stays OpenGL until setCurrent() runs.
std::atomic<Path> g_current{Path::OpenGL};
}

Preference preferenceFromText(const QString &text)
{
    if (text == QLatin1String("opengl"))
        return Preference::OpenGL;
    if (text == QLatin1String("software"))
        return Preference::Software;
    // "auto" and any unrecognised text both map to Automatic.
    return Preference::Automatic;
}

QString preferenceText(Preference preference)
{
    switch (preference) {
    case Preference::OpenGL: return QStringLiteral("opengl");
    case Preference::Software: return QStringLiteral("software");
    case Preference::Automatic: break;
    }
    return QStringLiteral("auto");
}

bool isSoftwareRenderer(const QString &renderer)
{
    static const char *const names[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                        "gdi generic", "microsoft basic render"};
    // Matching ignores case and looks for substrings, so a renderer string such as "LLVMpipe (256
    // bits)" counts as software.
    const QString lower = renderer.toLower();
    for (const char *name : names) {
        if (lower.contains(QLatin1String(name)))
            return true;
    }
    return false;
}

Path choose(Preference preference, const Facts &facts)
{
    switch (preference) {
    case Preference::OpenGL: return Path::OpenGL;
    case Preference::Software: return Path::Software;
    case Preference::Automatic: break;
    }
    if (facts.probedRenderer) {
        const QString &renderer = *facts.probedRenderer;
        // A blank probed string means OpenGL could not be used at all, so it counts as software,
        // just as a software renderer name does.
        return renderer.trimmed().isEmpty() || isSoftwareRenderer(renderer) ? Path::Software : Path::OpenGL;
    }
    // With no probe answer, the environment and device signs decide.
    return facts.softwareHint ? Path::Software : Path::OpenGL;
}

bool cheapSoftwareHint()
{
    const QByteArray always = qgetenv("LIBGL_ALWAYS_SOFTWARE").toLower();
    // Any value other than empty, "0" or "false" forces software, for example "1" or "yes".
    if (!always.isEmpty() && always != "0" && always != "false")
        return true;
    const QByteArray gallium = qgetenv("GALLIUM_DRIVER").toLower();
    if (gallium == "llvmpipe" || gallium == "softpipe")
        return true;
    if (qgetenv("QT_XCB_GL_INTEGRATION") == "none" || qgetenv("QT_OPENGL") == "software")
        return true;
#ifdef Q_OS_LINUX
    // Without a graphics device Mesa can only render on the processor.
    if (!QFileInfo::exists(QStringLiteral("/dev/dri")))
        return true;
#endif
    return false;
}

void setCurrent(Path path)
{
    g_current = path;
}

Path current()
{
    return g_current;
}

QString probeRenderer()
{
    QOpenGLContext context;
    // Every failure returns an empty string, which choose() treats as OpenGL being unusable.
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    // The surface takes the context's format so that makeCurrent() can succeed on it.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *text = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    QString renderer = text ? QString::fromUtf8(text).simplified() : QString();
    context.doneCurrent();
    return renderer;
}

} // namespace VideoDrawing
