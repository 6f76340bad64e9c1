#include "player/PlayerPage.h"

#include "controls/Navigator.h"
#include "controls/Spinner.h"
#include "controls/Theme.h"
#include "controls/TitleBar.h"
#include "player/VideoView.h"
#include "state/TitleBarStateModel.h"
#include "tool/Global.h"
#include "tool/Units.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

PlayerPage::PlayerPage(MediaEngine::Tuning tuning, QWidget *parent)
    : Page(parent)
    , m_autoHide(new QTimer(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setBackground(Qt::black);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The close button leaves the player only, not the window.
    m_titleBar = new TitleBar({.title = QString(),
                               .showBack = true,
                               .showFullScreen = true,
                               // The frame shows and hides the bar itself (also before the
                               // screen shows its chrome), so the bar never shows itself.
                               .onClose = [this] { Navigator::instance().remove(this); }},
                              this);
    layout->addWidget(m_titleBar);
    m_playArea = new QWidget(this);
    m_playArea->setObjectName(QStringLiteral("playArea"));
    layout->addWidget(m_playArea, 1);

    const auto &global = Global::instance();
    m_engine = new MediaEngine({global.videoOutput, global.audioOutput, tuning}, this);
    m_view = new VideoView(m_playArea);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_message = new QLabel(m_playArea);
    m_message->setObjectName(QStringLiteral("playerMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_message->hide();
    m_spinner = new Spinner(m_playArea);
    m_spinner->hide();
    m_clickLayer = new QWidget(m_playArea);
    m_clickLayer->setObjectName(QStringLiteral("clickLayer"));
    m_clickLayer->installEventFilter(this);
    m_playArea->installEventFilter(this);
    m_autoHide->setSingleShot(true);
    connect(m_autoHide, &QTimer::timeout, this, [this] { onAutoHide(); });

    connect(&TitleBarStateModel::instance(), &TitleBarStateModel::changed, this, &PlayerPage::renderChrome);
    connect(&units(), &Units::changed, this, &PlayerPage::layoutAll);
    renderChrome();
}

PlayerPage::~PlayerPage() = default;

QString PlayerPage::streamUserAgent()
{
    return QStringLiteral("AppleCoreMedia/1.0.0.9A405 (iPad; U; CPU OS 5_0_1 like Mac OS X; zh_cn)");
}

QString PlayerPage::noSoundOutputText()
{
    return tr("No sound output could be opened");
}

bool PlayerPage::spinnerShown() const
{
    return !m_spinner->isHidden();
}

QString PlayerPage::message() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

void PlayerPage::addLayer(QWidget *layer)
{
    layer->setParent(m_playArea);
    m_layers << layer;
    layer->raise();
    layoutAll();
}

void PlayerPage::setChromeShown(bool shown)
{
    m_chromeShown = shown;
    renderChrome();
}

void PlayerPage::setSpinnerShown(bool shown)
{
    m_spinner->setVisible(shown);
    if (shown)
        m_spinner->raise();
}

void PlayerPage::setMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

void PlayerPage::startAutoHide(int ms)
{
    m_autoHide->start(ms);
}

void PlayerPage::stopAutoHide()
{
    m_autoHide->stop();
}

void PlayerPage::leaveFullScreen()
{
    window()->showNormal();
    TitleBarStateModel::instance().setIsFullScreen(false);
}

void PlayerPage::renderChrome()
{
    m_titleBar->setVisible(m_chromeShown && !TitleBarStateModel::instance().isFullScreen());
}

void PlayerPage::layoutAll()
{
    const auto &u = units();
    const QRect area = m_playArea->rect();
    m_view->setGeometry(area);
    m_clickLayer->setGeometry(area);
    const int ring = u.sp(20);
    m_spinner->setGeometry(area.center().x() - ring, area.center().y() - ring, 2 * ring, 2 * ring);
    m_message->setFont(Theme::textFont(u.sp(12)));
    m_message->setGeometry(area.adjusted(u.w(20), 0, -u.w(20), 0));
    // Back to front: picture, message, spinner, click layer, the screen's layers.
    m_message->raise();
    m_spinner->raise();
    m_clickLayer->raise();
    for (QWidget *layer : std::as_const(m_layers))
        layer->raise();
    layoutLayers(area);
}

void PlayerPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutAll();
}

bool PlayerPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_clickLayer && event->type() == QEvent::MouseButtonPress) {
        static_cast<QMouseEvent *>(event)->accept();
        onPlayAreaClicked();
        return true;
    }
    if (watched == m_playArea && event->type() == QEvent::Resize)
        layoutAll();
    return Page::eventFilter(watched, event);
}
