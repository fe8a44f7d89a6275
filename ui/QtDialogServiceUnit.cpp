/*
 * Shows the program's messages, list choices, file and folder pickers and password prompt as modal
 * Qt dialogs, and hands the user's answer back as a return value. An object may install itself as
 * the current dialog service and puts the previous one back when destroyed. The dialogs take their
 * parent window from one shared rule, and button sets are reduced to the known flags before any
 * button is made. Closing a dialog without choosing yields mbCancel, an empty string or false,
 * depending on the call.
 */
#include "QtDialogServiceUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The order in which buttons are created. The first one present becomes the default, so mbYes with
// mbCancel defaults to mbYes. Their place on screen is up to the role and the style.
const TMsgButton kOrder[] = {mbYes, mbNo, mbOK, mbCancel};

QMessageBox::ButtonRole RoleOf(TMsgButton b)
{
    switch (b) {
    case mbYes: return QMessageBox::YesRole;
    case mbNo: return QMessageBox::NoRole;
    case mbOK: return QMessageBox::AcceptRole;
    case mbCancel: return QMessageBox::RejectRole;
    default: return QMessageBox::ActionRole;
    }
}

QString ButtonName(TMsgButton b)
{
    switch (b) {
    case mbYes: return QStringLiteral("BBYes");
    case mbNo: return QStringLiteral("BBNo");
    case mbOK: return QStringLiteral("BBOk");
    case mbCancel: return QStringLiteral("BBCancel");
    default: return QString();
    }
}

// A kind outside the list gives a box without an icon.
QMessageBox::Icon IconOf(TMsgKind kind)
{
    switch (kind) {
    case mkWarning: return QMessageBox::Warning;
    case mkError: return QMessageBox::Critical;
    case mkInformation: return QMessageBox::Information;
    case mkConfirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The same choice for the dialog built by hand in ChooseFromList(), which needs a pixmap. An
// unknown kind falls back to the information picture here.
QStyle::StandardPixmap PixmapOf(TMsgKind kind)
{
    switch (kind) {
    case mkWarning: return QStyle::SP_MessageBoxWarning;
    case mkError: return QStyle::SP_MessageBoxCritical;
    case mkInformation: return QStyle::SP_MessageBoxInformation;
    case mkConfirmation: return QStyle::SP_MessageBoxQuestion;
    }
    return QStyle::SP_MessageBoxInformation;
}

// Drops unknown flags and puts mbOK in when none is left, so the callers can count on at least one
// button.
int NormalButtons(int buttons)
{
    buttons &= (mbOK | mbCancel | mbYes | mbNo);
    return buttons ? buttons : int(mbOK);
}

// An empty or missing folder, or a path that names a file, is replaced by the home folder.
QString StartFolder(const QString& folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QDir::homePath();
}
} // namespace

// Without install the object can be used directly and leaves the current service alone, in the
// destructor too.
TQtDialogService::TQtDialogService(bool install)
{
    if (install) {
        FPrevious = SetDialogs(this);
        FInstalled = true;
    }
}

TQtDialogService::~TQtDialogService()
{
    // Restores the previous service only while this one is still current, so a service installed
    // later is not pushed out.
    if (FInstalled && Dialogs() == this)
        SetDialogs(FPrevious);
}

// Prefers the main window when it can be seen, then the active modal window, then any active
// window.
QWidget* TQtDialogService::BoxParent() const
{
    if (FMainWindow && FMainWindow->isVisible() && !FMainWindow->isMinimized())
        return FMainWindow;
    if (QWidget* m = QApplication::activeModalWidget())
        return m;
    if (QWidget* a = QApplication::activeWindow())
        return a;
    // A minimised window still counts as visible in Qt, so it is used here as the last resort.
    // Otherwise the box has no parent.
    return FMainWindow && FMainWindow->isVisible() ? FMainWindow.data() : nullptr;
}

QString TQtDialogService::BoxText(const QString& text)
{
    QString t = text;
    // The pairs must go first, or each "\r\n" would turn into two line breaks. "a\r\nb\rc" becomes
    // three lines.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString TQtDialogService::ButtonCaption(TMsgButton button)
{
    switch (button) {
    case mbYes: return QStringLiteral("Да");
    case mbNo: return QStringLiteral("Нет");
    case mbCancel: return QStringLiteral("Отмена");
    case mbOK: return QStringLiteral("OK");
    default: return QString();
    }
}

// Returns the flag of the button pressed.
int TQtDialogService::MessageBox(const QString& text, const QString& caption, int buttons, TMsgKind kind)
{
    buttons = NormalButtons(buttons);
    QMessageBox box(BoxParent());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(caption);
    box.setText(BoxText(text));
    // Markup in the text is shown as typed and not interpreted.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(IconOf(kind));
    QPushButton* first = nullptr;
    QPushButton* escape = nullptr;
    for (TMsgButton b : kOrder) {
        if (!(buttons & b))
            continue;
        QPushButton* pb = box.addButton(ButtonCaption(b), RoleOf(b));
        pb->setObjectName(ButtonName(b));
        // The flag travels with the button and is read back from the clicked one after exec().
        pb->setProperty("zButton", int(b));
        if (!first)
            first = pb;
        // Esc means Cancel if offered, otherwise No, and OK only when it is the sole button. For
        // mbYes | mbNo it is No; for mbYes | mbOK none is set here.
        if (b == mbCancel || (b == mbNo && !(buttons & mbCancel)) || (b == mbOK && buttons == mbOK))
            escape = pb;
    }
    box.setDefaultButton(first);
    if (escape)
        box.setEscapeButton(escape);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return mbCancel;
    return clicked->property("zButton").toInt();
}

// index is the item selected at the start and receives the one selected at the end.
int TQtDialogService::ChooseFromList(const QString& text, const QString& caption, const QStringList& items, int buttons,
                                     TMsgKind kind, int& index)
{
    buttons = NormalButtons(buttons);
    QDialog dlg(BoxParent());
    dlg.setObjectName(QStringLiteral("ChooseFromList"));
    dlg.setWindowTitle(caption);
    auto* grid = new QGridLayout(&dlg);
    auto* icon = new QLabel(&dlg);
    const int sz = dlg.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dlg);
    icon->setPixmap(dlg.style()->standardIcon(PixmapOf(kind), nullptr, &dlg).pixmap(sz, sz));
    icon->setAlignment(Qt::AlignTop);
    grid->addWidget(icon, 0, 0, 2, 1);
    auto* label = new QLabel(BoxText(text), &dlg);
    label->setObjectName(QStringLiteral("LabelText"));
    label->setTextFormat(Qt::PlainText);
    grid->addWidget(label, 0, 1);
    auto* combo = new QComboBox(&dlg);
    combo->setObjectName(QStringLiteral("ComboBoxList"));
    combo->addItems(items);
    // An index out of range starts at the first item, and an empty list has no selection (-1).
    combo->setCurrentIndex(index >= 0 && index < items.size() ? index : (items.isEmpty() ? -1 : 0));
    combo->setMinimumWidth(240);
    auto* comboHolder = new QWidget(&dlg);
    auto* ch = new QHBoxLayout(comboHolder);
    ch->setContentsMargins(20, 0, 20, 0); // indented under the text
    ch->addWidget(combo);
    grid->addWidget(comboHolder, 1, 1);
    auto* bb = new QDialogButtonBox(&dlg);
    // Stays as it is when the dialog is closed by Esc or its title bar, so mbCancel can be
    // returned even if no such button was offered.
    int chosen = mbCancel;
    QPushButton* first = nullptr;
    for (TMsgButton b : kOrder) {
        if (!(buttons & b))
            continue;
        QDialogButtonBox::ButtonRole role = b == mbYes  ? QDialogButtonBox::YesRole
                                            : b == mbNo ? QDialogButtonBox::NoRole
                                            : b == mbOK ? QDialogButtonBox::AcceptRole
                                                        : QDialogButtonBox::RejectRole;
        QPushButton* pb = bb->addButton(ButtonCaption(b), role);
        pb->setObjectName(ButtonName(b));
        if (!first)
            first = pb;
        // The references to dlg and chosen stay valid because exec() below ends before this
        // function does.
        QObject::connect(pb, &QPushButton::clicked, &dlg, [&dlg, &chosen, b] {
            chosen = b;
            dlg.done(b == mbCancel ? QDialog::Rejected : QDialog::Accepted);
        });
    }
    if (first) {
        first->setDefault(true);
    }
    grid->addWidget(bb, 2, 0, 1, 2);
    combo->setFocus();
    dlg.exec();
    // Written back whatever button was pressed, so the caller must look at the returned button
    // before using it.
    index = combo->currentIndex();
    return chosen;
}

// Turns "Text|*.txt;*.csv|All|*.*" into "Text (*.txt *.csv);;All (*)".
QString TQtDialogService::QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Names and masks come in pairs, and a last part without its partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& m : masks) {
            m = m.trimmed();
            // In Qt "*.*" asks for a dot in the name, while "*" also matches names without one.
            if (m == QLatin1String("*.*"))
                m = QStringLiteral("*");
        }
        out << parts.at(i).trimmed() + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    // A filter with no "|" forms no pair and is passed on as it stands.
    if (out.isEmpty() && !filter.trimmed().isEmpty())
        out << filter.trimmed();
    return out.join(QStringLiteral(";;"));
}

QString TQtDialogService::ChooseSaveFile(const QString& defaultFile, const QString& folder, const QString& filter)
{
    QFileDialog dlg(BoxParent());
    dlg.setObjectName(QStringLiteral("SaveDialog"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // Replacing an existing file is asked by the caller.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setDirectory(StartFolder(folder));
    const QString f = QtFilter(filter);
    if (!f.isEmpty())
        dlg.setNameFilter(f);
    // The first mask's extension is added to a name typed without one.
    const QStringList parts = filter.split(QLatin1Char('|'));
    // "Text|*.txt;*.csv" gives "txt". A mask such as "*.*" or "*.do?" names no single extension,
    // so no suffix is set.
    if (parts.size() >= 2) {
        const QString mask = parts.at(1).section(QLatin1Char(';'), 0, 0).trimmed();
        const QString ext = mask.startsWith(QStringLiteral("*.")) ? mask.mid(2) : QString();
        if (!ext.isEmpty() && !ext.contains(QLatin1Char('*')) && !ext.contains(QLatin1Char('?')))
            dlg.setDefaultSuffix(ext);
    }
    // Only the file name is taken from defaultFile; its path is ignored and the start folder
    // decides where the dialog opens.
    if (!defaultFile.isEmpty())
        dlg.selectFile(QFileInfo(defaultFile).fileName());
    // An empty result means that nothing was chosen.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

QString TQtDialogService::ChooseOpenFile(const QString& defaultFile, const QString& folder, const QString& filter)
{
    QFileDialog dlg(BoxParent());
    dlg.setObjectName(QStringLiteral("OpenDialog"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // The dialog accepts one file, and it must already exist.
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::ReadOnly, false);
    dlg.setDirectory(StartFolder(folder));
    const QString f = QtFilter(filter);
    if (!f.isEmpty())
        dlg.setNameFilter(f);
    if (!defaultFile.isEmpty())
        dlg.selectFile(QFileInfo(defaultFile).fileName());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

// The result is empty when the user cancels.
QString TQtDialogService::ChooseFolder(const QString& folder, const QString& caption)
{
    return QFileDialog::getExistingDirectory(BoxParent(), caption, StartFolder(folder), QFileDialog::ShowDirsOnly);
}

// True only for a password that is not empty: confirming a blank field counts as no answer. The
// incoming value of password is not shown, and it is emptied on cancel.
bool TQtDialogService::AskPassword(const QString& text, const QString& caption, QString& password)
{
    bool ok = false;
    password =
        QInputDialog::getText(BoxParent(), caption, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                              QLineEdit::Password, QString(), &ok);
    if (!ok)
        password.clear();
    return ok && !password.isEmpty();
}

void TQtDialogService::Beep()
{
    QApplication::beep();
}
