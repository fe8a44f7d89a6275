#pragma once
// The base of every frame (a reusable strip or panel inside a window):
// version record, connection, mode, read-only state, character filters and
// the virtual operations through which forms drive their frames.
#include "FormBaseUnit.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>

#include <initializer_list>
#include <stdexcept>

class TComponent;

class EFrameBaseException : public std::runtime_error {
public:
    explicit EFrameBaseException(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class TFrameBase : public QFrame {
    Q_OBJECT
public:
    explicit TFrameBase(QWidget* parent = nullptr);
    ~TFrameBase() override;

    // As for forms: every descendant declares Q_OBJECT and calls SetVersion
    // in its constructor with overwrite = true; a class that does not is
    // reported once, when the frame is first shown.
    void SetVersion(const QString& className, const QString& version, bool overwrite, const QString& developer,
                    const QString& date);
    QString VersionClassName() const { return FClassName; }
    QString Version() const { return FVersion; }
    QString VersionDate() const { return FDate; }
    QString Developer() const { return FDeveloper; }

    // Virtual operations. The base versions of SetInputFilter,
    // StoreCaptionColor and Clear do nothing; the frames that have inputs or
    // captions give them their meaning.
    virtual void SetConnection(TComponent* connection);
    virtual TComponent* GetConnection() const;
    virtual void SetMode(int mode);
    int Mode() const { return FMode; }
    virtual void SetInputFilter(const QString& kind);
    virtual void StoreCaptionColor();
    virtual void Clear();
    virtual bool SetReadOnly(bool flag);
    bool ReadOnly() const { return FReadOnly; }
    static void SetReadOnlyAll(std::initializer_list<TFrameBase*> frames, bool flag);

    // Copies the settings of another frame of the same class, level by level;
    // a level whose class name followed by "|" is in AssignExclusions (any
    // case) is skipped.
    virtual void Assign(const TFrameBase* source);
    QString AssignExclusions;
    bool AssignExcluded(const QString& className) const;

    // Input filter: "DIGIT", "NUMBER", "NEGNUMBER", "CHARSET", "DATE" (any
    // case, trimmed); any other text detaches the filter.
    void AttachKeyFilter(const QString& kind, QWidget* control);
    QString InputFilterKind() const { return FInputFilter; }
    TCharSet& AllowedChars() { return FAllowedChars; }
    void SetAllowedChars(const QString& chars) { FAllowedChars = TKeys::CharSetOf(chars); }

    // Character filters of frames (true = character swallowed).
    bool KeyPressOnlyDigits(QWidget* sender, QKeyEvent* event); // Ctrl+C, Backspace, Ctrl+V, digits
    bool KeyPressDate(QWidget* sender, QKeyEvent* event); // the same and "."
    bool KeyPressNumbers(QWidget* sender, QKeyEvent* event);
    bool KeyPressNegNumbers(QWidget* sender, QKeyEvent* event);
    bool KeyPressCharSet(QWidget* sender, QKeyEvent* event);
    // Navigation handlers, as for forms.
    bool KeyDownProcess(QWidget* sender, QKeyEvent* event) { return TKeys::KeyDownProcess(sender, event); }
    bool KeyDownProcessButton(QWidget* sender, QKeyEvent* event) { return TKeys::KeyDownProcessButton(sender, event); }
    bool KeyDownProcessCombo(QComboBox* combo, QKeyEvent* event) { return TKeys::KeyDownProcessCombo(combo, event); }
    bool KeyPressProcessCombo(QComboBox* combo, QKeyEvent* event) { return TKeys::KeyPressProcessCombo(combo, event); }

    // Colours the frames paint inputs with.
    static QColor InfoColor(); // the info background
    static QColor WindowColor(); // white
    QColor ButtonFaceColor() const; // the window's button face
    static QColor ToQColor(unsigned int tcolor);
    // The base colour of an input / sets it.
    static QColor InputColor(const QWidget* input);
    static void PaintInput(QWidget* input, const QColor& color);

    // The colour an input had before it was painted read-only.
    QColor SavedColor;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString FClassName;
    QString FVersion;
    QString FDate;
    QString FDeveloper;
    bool FReadOnly = false;
    TComponent* FConnection = nullptr;
    int FMode = 0;
    QString FInputFilter;
    TCharSet FAllowedChars;
    bool FVersionChecked = false;
};
