/*
 * Lets the user edit five program settings in a modal dialog and stores them when it is accepted.
 * The values go from the settings object into the fields, and the validation function checks the
 * region code before writing them back with SetParam. The reminder period passes through
 * BackUpDaysFromText in both directions, so showing and storing follow the same rule.
 */
#include "FormSettingsUnit.h"

#include "ClassMainSettingsUnit.h"
#include "DialogServiceUnit.h"
#include "FormFrameArrayUnit.h"
#include "FrameBaseEditUnit.h"
#include "FrameBaseLabelUnit.h"

#include <QLineEdit>
#include <QRegularExpression>

int BackUpDaysFromText(const QString& text)
{
    // The whole trimmed text must be a number: " -7 " gives 7 and "0" stays 0, which switches the
    // reminder off, while "7d" and an empty text give 45.
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    return ok ? qAbs(days) : 45;
}

bool ShowSettingsDialog(QWidget* parent, TClassMainSettings* settings)
{
    if (!settings)
        return false;
    TFormFrameArray dlg(parent);
    dlg.setObjectName(QStringLiteral("FormSettings"));
    TFrameBaseEdit* days = nullptr;
    TFrameBaseEdit* region = nullptr;
    TFrameBaseEdit* web = nullptr;
    TFrameBaseEdit* series = nullptr;
    TFrameBaseEdit* oper = nullptr;
    // The order of the pointers is the order of the fields, and the captions below must follow it.
    if (!dlg.FrArray->CreateAndLink(&days, &region, &web, &series, &oper))
        return false;
    TFrameBaseLabel::AlignLabels({days, region, web, series, oper}, false, true, {},
                                 {QStringLiteral("Напоминать о резервировании БД с периодом, дней (0-отключить)"),
                                  QStringLiteral("Код региона адресов (2 цифры)"), QStringLiteral("Адрес сайта ФОМС"),
                                  QStringLiteral("Серия полисов старого образца"), QStringLiteral("Код оператора")});
    // The long first label takes half the width; the edits get the rest.
    dlg.resize(800, dlg.height());
    days->SetInputFilter(QStringLiteral("DIGIT"));
    // Three digits limit the period to 999 days.
    days->EditFrame->setMaxLength(3);
    region->SetInputFilter(QStringLiteral("DIGIT"));
    region->EditFrame->setMaxLength(2);
    oper->SetInputFilter(QStringLiteral("DIGIT"));
    oper->EditFrame->setMaxLength(9);

    const QString storedDays = settings->GetParam(QStringLiteral("BackUpDays"));
    days->SetText(QString::number(BackUpDaysFromText(storedDays.isEmpty() ? QStringLiteral("45") : storedDays)));
    region->SetText(settings->HomeRegion());
    web->SetText(settings->GetParam(QStringLiteral("FomsWebAddress")));
    series->SetText(settings->OldPolicySeries());
    oper->SetText(settings->OperId());

    dlg.SetInitialFocus(days->EditFrame);
    // The fields are captured by reference, which is fine because the function runs only during
    // this call.
    const int result = dlg.ShowModalValidated([&] {
        const QString r = region->GetText().trimmed();
        // An empty code is allowed; otherwise exactly two digits are needed, so "05" passes and
        // "5" does not. The code is stored as text, which keeps the leading zero.
        if (!r.isEmpty() && !QRegularExpression(QStringLiteral("^[0-9]{2}$")).match(r).hasMatch()) {
            TClassCFDialog::ShowError(QStringLiteral("Код региона должен состоять из двух цифр!"));
            return false;
        }
        // The chain stops at the first value that cannot be stored, and the dialog then reports
        // the settings file.
        const bool stored = settings->SetParam(QStringLiteral("BackUpDays"), BackUpDaysFromText(days->GetText())) &&
                            settings->SetParam(QStringLiteral("HomeRegion"), r) &&
                            settings->SetParam(QStringLiteral("FomsWebAddress"), web->GetText().trimmed()) &&
                            settings->SetParam(QStringLiteral("OldPolicySeries"), series->GetText().trimmed()) &&
                            settings->SetParam(QStringLiteral("OperId"), oper->GetText().trimmed());
        if (!stored)
            TClassCFDialog::ShowError(QStringLiteral("Не удалось сохранить настройки в файл:\r\n") +
                                      settings->SettingsFileName());
        return stored;
    });
    return result == QDialog::Accepted;
}
