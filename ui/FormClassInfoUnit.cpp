/*
 * Joins the class details into one CRLF-separated text and hands ready text to the information
 * dialog of TClassCFDialog; the two steps share no state.
 */
#include "FormClassInfoUnit.h"

#include "DialogServiceUnit.h"

#include <QStringList>

QString TFormClassInfo::InfoText(const QString& componentName, const QString& className, const QString& version,
                                 const QString& date, const QString& developer)
{
    QStringList lines;
    lines << QStringLiteral("Имя формы: ") + componentName << QStringLiteral("Класс Формы: ") + className
          << QStringLiteral("Версия класса: ") + version << QStringLiteral("Дата созд-я\\изм-я: ") + date;
    // An empty developer leaves the line out altogether, so the text ends after the date with no
    // trailing break.
    if (!developer.isEmpty())
        lines << QStringLiteral("Разработчик: ") + developer;
    return lines.join(QStringLiteral("\r\n"));
}

void TFormClassInfo::Show(const QString& text)
{
    TClassCFDialog::ShowInformation(text);
}
