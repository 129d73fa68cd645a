#pragma once

#include <QLabel>
#include <QString>

// A picture box that shows its picture stretched proportionally (scaled to fit, aspect kept,
// centred), smaller or larger than the picture itself.
class TPictureBox : public QLabel {
    Q_OBJECT
public:
    explicit TPictureBox(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// Shows a product's picture, or the placeholder "SemImg.jpg" when the product has none here.
class TImagemChamada {
public:
    static inline const QString Placeholder = QStringLiteral("SemImg.jpg");

    // Loads the file at `caminho` into the picture box when such a file exists; otherwise the
    // placeholder. Errors are not caught: a picture that cannot be read, or no placeholder to be
    // found, throws std::runtime_error (shown by the caller's error handling).
    static void CarregarImagem(QLabel* imagem, const QString& caminho);

    // Where the placeholder is taken from: "SemImg.jpg" in the working folder, else beside the
    // executable, else the copy built into the program (":/SemImg.jpg"). Empty when none exists.
    static QString caminhoPlaceholder();
};
