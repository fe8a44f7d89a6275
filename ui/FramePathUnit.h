#pragma once
// The path frame "Путь:": a read-only edit and a select button that choose a
// file to open ("FILEOPEN"), a file to save ("FILESAVE") or a folder
// ("DIROPEN") through the dialog service.
//
// "FILESAVE" only asks whether an existing file may be replaced; it never
// deletes it. The caller writes the new file under a temporary name and
// renames it over the old one when it is complete, so cancelling or failing
// later keeps the old file.
#include "FrameBaseSelectDelUnit.h"

#include <QStringList>

class TFrameDialog : public TFrameBaseSelectDel {
    Q_OBJECT
public:
    explicit TFrameDialog(QWidget* parent = nullptr);

    static QStringList Kinds()
    {
        return {QStringLiteral("FILEOPEN"), QStringLiteral("FILESAVE"), QStringLiteral("DIROPEN")};
    }
    // Taken when the trimmed, upper-cased text is one of the kinds.
    void SetKind(const QString& kind);
    QString Kind() const { return FKind; }
    // path = trimmed path; folder = the path for "DIROPEN", else its folder.
    void SetPath(const QString& path);
    QString Path() const { return FPath; }
    QString Folder() const { return FFolder; }
    // "Excel|*.xlsx" after construction (captions and patterns joined by "|").
    void SetFileFilter(const QString& filter) { FFileFilter = filter; }
    QString FileFilter() const { return FFileFilter; }

    void Clear() override;
    void RefreshText() override;
    // Opens the choice of the kind; the result is always false (the chosen
    // path is read with Path()).
    bool SelectFromDirectory() override;

    static QString ReplaceQuestion() { return QStringLiteral("Файл уже существует, заменить?"); }
    static QString ReplaceCaption() { return QStringLiteral("Замена файла"); }

signals:
    void PathChanged(const QString& path);

private:
    void DeriveFolder();
    QString FKind = QStringLiteral("FILEOPEN");
    QString FFolder;
    QString FPath;
    QString FFileFilter;
};
