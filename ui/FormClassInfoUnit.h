#pragma once
// The class-info box of windows: name, class, version and dates of the
// window's class, shown as an information box.
#include <QString>

class TFormClassInfo {
public:
    // "Имя формы: ...\r\nКласс Формы: ...\r\nВерсия класса: ...\r\nДата созд-я\изм-я: ..."
    // and "Разработчик: ..." when a developer is named.
    static QString InfoText(const QString& componentName, const QString& className, const QString& version,
                            const QString& date, const QString& developer);
    static void Show(const QString& text);
};
