#pragma once

#include "platform/Dialogs.h"

// The real dialogs: QMessageBox, QInputDialog, QFileDialog, with Portuguese button texts.
class QtDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& text, const QString& caption, Icon icon) override;
    Button ask(QWidget* parent, const QString& text, const QString& caption, Icon icon,
               const QList<Button>& buttons, Button defaultButton) override;
    bool input(QWidget* parent, const QString& caption, const QString& prompt,
               QString* value) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override;
    // Caption applicationTitle(), error icon; a period is added to a message that does not end
    // in punctuation, as the original platform's dialog did.
    void error(QWidget* parent, const QString& text) override;

    // The text the error dialog shows for an error message.
    static QString errorDisplayText(const QString& message);
};
