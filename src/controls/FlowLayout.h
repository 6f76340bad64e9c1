#pragma once

#include <QLayout>
#include <QList>

#include <functional>

// Lays its widgets out left to right in rows that wrap at the layout's width, each widget at
// its size hint, with horizontal and vertical spacing given by rules (pixels, re-read on every
// layout, so they follow the design units). Its height follows its width.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr);
    ~FlowLayout() override;

    void setSpacingRule(std::function<int()> horizontal, std::function<int()> vertical);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    std::function<int()> m_hSpace;
    std::function<int()> m_vSpace;
};
