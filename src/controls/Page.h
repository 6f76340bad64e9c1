#pragma once

#include <QVariant>
#include <QWidget>

#include <functional>

// A screen of the stack. Its constructor builds widgets without I/O; _initAll() runs once,
// when the page is first shown, and starts loading. The page is deleted when removed from
// the stack, which ends every timer, reply and listener that has it as context.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget *parent = nullptr);

    // The widget that takes the focus when the page becomes the top page (or none).
    virtual QWidget *initialFocus() { return nullptr; }

    bool initialised() const { return m_initialised; }

    // Runs when the page is the top page again after the page above it was popped.
    virtual void _reshown() {}

protected:
    virtual void _initAll() {}
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // Background colour painted under the page's widgets.
    void setBackground(const QColor &colour);

private:
    bool m_initialised = false;
    QColor m_background;
};
