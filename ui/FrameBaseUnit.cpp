#include "FrameBaseUnit.h"

#include "ClassBaseUnit.h"
#include "ColorUnit.h"
#include "DialogServiceUnit.h"

#include <QKeyEvent>
#include <QShowEvent>

TFrameBase::TFrameBase(QWidget* parent) : QFrame(parent)
{
    SetVersion(QStringLiteral("TFrameBase"), QStringLiteral("1.0.0.20"), true, QString(),
               QStringLiteral("11.02.2011\\04.07.2014"));
}

TFrameBase::~TFrameBase() = default;

void TFrameBase::SetVersion(const QString& className, const QString& version, bool overwrite, const QString& developer,
                            const QString& date)
{
    TVersionRegistry::Register({className, version, date, developer});
    if (FClassName.isEmpty() || overwrite)
        FClassName = className;
    if (FVersion.isEmpty() || overwrite)
        FVersion = version;
    if (FDate.isEmpty() || overwrite)
        FDate = date;
    if (FDeveloper.isEmpty() || overwrite)
        FDeveloper = developer;
}

void TFrameBase::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (FVersionChecked || event->spontaneous())
        return;
    FVersionChecked = true;
    const QString actual = QString::fromLatin1(metaObject()->className());
    if (actual != FClassName)
        TClassCFDialog::ShowError(QStringLiteral("\r\nКласс ") + actual +
                                  QStringLiteral(". Не указана версия и дата!"));
}

void TFrameBase::SetConnection(TComponent* connection)
{
    FConnection = connection;
}

TComponent* TFrameBase::GetConnection() const
{
    return FConnection;
}

void TFrameBase::SetMode(int mode)
{
    FMode = mode;
}

void TFrameBase::SetInputFilter(const QString&) {}

void TFrameBase::StoreCaptionColor() {}

void TFrameBase::Clear() {}

bool TFrameBase::SetReadOnly(bool flag)
{
    FReadOnly = flag;
    setEnabled(!flag);
    return flag;
}

void TFrameBase::SetReadOnlyAll(std::initializer_list<TFrameBase*> frames, bool flag)
{
    for (TFrameBase* f : frames)
        if (f)
            f->SetReadOnly(flag);
}

bool TFrameBase::AssignExcluded(const QString& className) const
{
    return AssignExclusions.contains(className + QLatin1Char('|'), Qt::CaseInsensitive);
}

void TFrameBase::Assign(const TFrameBase* source)
{
    if (!source || AssignExcluded(QStringLiteral("TFrameBase")))
        return;
    FAllowedChars = source->FAllowedChars;
    FConnection = source->FConnection;
}

void TFrameBase::AttachKeyFilter(const QString& kind, QWidget* control)
{
    FInputFilter = kind.trimmed().toUpper();
    if (!control)
        return;
    const QString role = QStringLiteral("KeyFilter");
    using H = bool (TFrameBase::*)(QWidget*, QKeyEvent*);
    H h = nullptr;
    if (FInputFilter == QLatin1String("DIGIT"))
        h = &TFrameBase::KeyPressOnlyDigits;
    else if (FInputFilter == QLatin1String("NUMBER"))
        h = &TFrameBase::KeyPressNumbers;
    else if (FInputFilter == QLatin1String("NEGNUMBER"))
        h = &TFrameBase::KeyPressNegNumbers;
    else if (FInputFilter == QLatin1String("CHARSET"))
        h = &TFrameBase::KeyPressCharSet;
    else if (FInputFilter == QLatin1String("DATE"))
        h = &TFrameBase::KeyPressDate;
    if (!h) {
        TKeyHook::Detach(control, role);
        return;
    }
    TKeyHook::Attach(control, role, [this, h](QWidget* w, QKeyEvent* e) { return (this->*h)(w, e); });
}

bool TFrameBase::KeyPressOnlyDigits(QWidget*, QKeyEvent* event)
{
    const int ch = TKeys::TypedChar(event);
    if (ch == 0)
        return false;
    return !(ch == 3 || ch == 8 || ch == 22 || (ch >= '0' && ch <= '9'));
}

bool TFrameBase::KeyPressDate(QWidget*, QKeyEvent* event)
{
    const int ch = TKeys::TypedChar(event);
    if (ch == 0)
        return false;
    return !(ch == 3 || ch == 8 || ch == 22 || ch == '.' || (ch >= '0' && ch <= '9'));
}

bool TFrameBase::KeyPressNumbers(QWidget* sender, QKeyEvent* event)
{
    return TKeys::FilterNumbers(sender, event, false);
}

bool TFrameBase::KeyPressNegNumbers(QWidget* sender, QKeyEvent* event)
{
    return TKeys::FilterNumbers(sender, event, true);
}

bool TFrameBase::KeyPressCharSet(QWidget*, QKeyEvent* event)
{
    return TKeys::FilterCharSet(event, FAllowedChars);
}

QColor TFrameBase::ToQColor(unsigned int tcolor)
{
    const std::uint32_t rgb = ColorToRgb(tcolor);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QColor TFrameBase::InfoColor()
{
    return ToQColor(clInfoBk);
}

QColor TFrameBase::WindowColor()
{
    return ToQColor(clWindow);
}

QColor TFrameBase::ButtonFaceColor() const
{
    return palette().color(QPalette::Button);
}

QColor TFrameBase::InputColor(const QWidget* input)
{
    return input ? input->palette().color(QPalette::Base) : QColor();
}

void TFrameBase::PaintInput(QWidget* input, const QColor& color)
{
    if (!input || !color.isValid())
        return;
    QPalette p = input->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Button, color); // a pick-only combo paints with the button colour
    input->setPalette(p);
    input->setAutoFillBackground(true);
}
