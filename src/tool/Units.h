#pragma once

#include <QObject>
#include <QSizeF>

#include <functional>

// Design units. Every length on screen is given in units of a design size and scaled to the
// window: horizontal lengths (w) and text sizes (sp) by windowWidth / designWidth, vertical
// lengths (h) by max(windowHeight, 700) / designHeight. The root updates the window size on
// every resize; widgets re-apply their sizes on changed(). UI thread only.
class Units final : public QObject {
    Q_OBJECT
public:
    static Units &instance();

    // 640 x 360 for windows of 16:9 or taller (or a degenerate size); (W / H * 300) x 300 for wider ones.
    static QSizeF designSizeFor(qreal width, qreal height);

    void setWindowSize(qreal width, qreal height);
    QSizeF designSize() const { return m_design; }

    qreal wf(qreal v) const { return v * m_window.width() / m_design.width(); }
    qreal hf(qreal v) const { return v * qMax<qreal>(m_window.height(), 700) / m_design.height(); }
    qreal spf(qreal v) const { return wf(v); }
    int w(qreal v) const { return qRound(wf(v)); }
    int h(qreal v) const { return qRound(hf(v)); }
    int sp(qreal v) const { return qMax(1, qRound(spf(v))); }

    // Runs rule now and again after every change of the window size, while context lives.
    // The one way a widget keeps its sizes in design units.
    void apply(QObject *context, const std::function<void()> &rule)
    {
        rule();
        connect(this, &Units::changed, context, rule);
    }

signals:
    void changed();

private:
    Units();
    QSizeF m_window{1280, 764};
    QSizeF m_design{640, 360};
};

inline Units &units()
{
    return Units::instance();
}
