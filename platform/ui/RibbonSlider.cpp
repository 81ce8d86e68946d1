#include "platform/ui/RibbonSlider.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>

using namespace Qt::StringLiterals;

RibbonSlider::RibbonSlider(const RibbonStatusDef& definition, QWidget* parent)
    : RibbonElement(StatusElementDef(definition), RibbonBuildContext(), parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(u"RibbonSlider"_s);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_slider = new QSlider(Qt::Horizontal, box);
    m_slider->setRange(definition.Minimum, definition.Maximum);
    m_slider->setValue(definition.Position);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(ZoomStep);
    if (definition.Width > 0)
        m_slider->setFixedWidth(definition.Width);
    if (definition.ZoomButtons)
    {
        m_minus = new QToolButton(box);
        m_minus->setText(u"\u2212"_s);
        m_minus->setAutoRaise(true);
        m_plus = new QToolButton(box);
        m_plus->setText(u"+"_s);
        m_plus->setAutoRaise(true);
        layout->addWidget(m_minus);
        layout->addWidget(m_slider);
        layout->addWidget(m_plus);
        connect(m_minus, &QToolButton::clicked, this,
                [this] { m_slider->setValue(m_slider->value() - ZoomStep); });
        connect(m_plus, &QToolButton::clicked, this,
                [this] { m_slider->setValue(m_slider->value() + ZoomStep); });
    }
    else
        layout->addWidget(m_slider);
    connect(m_slider, &QSlider::valueChanged, this,
            [this]
            {
                if (!m_settingByCode)
                    OnUserMove();
            });
    connect(m_slider, &QSlider::sliderReleased, this, &RibbonSlider::RunPendingCommand);
    m_slider->installEventFilter(this);
    SetWidget(box);
    StateChanged();
}

void RibbonSlider::OnUserMove()
{
    if (!m_slider->isSliderDown())
    {
        m_commandPending = false;
        Emit();
        return;
    }
    // A command can take long (a zoom renders the page). Moves that arrive meanwhile only move the
    // thumb; one run afterwards reads where the thumb is then.
    m_commandPending = true;
    if (m_runQueued)
        return;
    m_runQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this]
        {
            m_runQueued = false;
            RunPendingCommand();
        },
        Qt::QueuedConnection);
}

void RibbonSlider::RunPendingCommand()
{
    if (!m_commandPending)
        return;
    m_commandPending = false;
    Emit();
}

bool RibbonSlider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_slider && event->type() == QEvent::MouseButtonRelease && m_slider->isSliderDown())
    {
        const auto* release = static_cast<const QMouseEvent*>(event);
        if (release->button() == Qt::LeftButton)
        {
            // The slider itself ends a drag where its last move left the thumb, and a release can come
            // where no move went before it (moves merged away while a command kept the program busy, or
            // a release delivered without its move): the release point is taken as the drag's last
            // move, so that the thumb ends where the button went up.
            QMouseEvent move(QEvent::MouseMove, release->position(), release->scenePosition(),
                             release->globalPosition(), Qt::NoButton, release->buttons() | Qt::LeftButton,
                             release->modifiers());
            QCoreApplication::sendEvent(m_slider, &move);
        }
    }
    return RibbonElement::eventFilter(watched, event);
}

int RibbonSlider::GetPos() const
{
    return m_slider->value();
}

void RibbonSlider::SetPos(int position)
{
    // The program puts the thumb at its own state after a change of its own (a page loaded, a render
    // done). One that comes during a drag carries a state the user is leaving: the thumb stays, and the
    // release runs the command again so that the program follows the thumb.
    if (m_slider->isSliderDown())
    {
        if (position != m_slider->value())
            m_commandPending = true;
        return;
    }
    if (m_commandPending)
        return;
    m_settingByCode = true;
    m_slider->setValue(position);
    m_settingByCode = false;
}

void RibbonSlider::SetRange(int minimum, int maximum)
{
    m_settingByCode = true;
    m_slider->setRange(minimum, maximum);
    m_settingByCode = false;
}

int RibbonSlider::GetRangeMin() const
{
    return m_slider->minimum();
}

int RibbonSlider::GetRangeMax() const
{
    return m_slider->maximum();
}

void RibbonSlider::RunKeyTip()
{
    if (m_enabled)
        m_slider->setFocus(Qt::ShortcutFocusReason);
}
