/*
 * Provides a label that paints its pixmap scaled to fit and centred, and a loader that puts a
 * product picture, or the placeholder image, into a label. The loader falls back to the
 * placeholder when the path is blank or is not a file. It reports both a missing placeholder and
 * an unreadable image by throwing std::runtime_error with a Portuguese message.
 */
#include "pos/UChamaImagem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <stdexcept>

TPictureBox::TPictureBox(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setMinimumSize(32, 32);
}

// The picture never dictates the window's size: the layout decides, the picture fits in.
QSize TPictureBox::sizeHint() const {
    return {160, 160};
}
QSize TPictureBox::minimumSizeHint() const {
    return {32, 32};
}

void TPictureBox::paintEvent(QPaintEvent* e) {
    const QPixmap pm = pixmap();
    if (pm.isNull()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = contentsRect();
    // The pixmap is scaled to fit with its aspect kept and then centred. A 400x200 picture in a
    // 160x160 area becomes 160x80, drawn 40 pixels from the top.
    const QSize fitted = pm.size().scaled(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), fitted);
    target.moveCenter(area.center());
    p.drawPixmap(target, pm);
}

QString TImagemChamada::caminhoPlaceholder() {
    const QString candidatos[] = {
        QDir::current().filePath(Placeholder),
        QDir(QCoreApplication::applicationDirPath()).filePath(Placeholder),
        QStringLiteral(":/") + Placeholder,
    };
    // The first candidate that exists as a file wins, so a copy in the working folder overrides
    // the one beside the executable and the built-in one.
    for (const QString& c : candidatos)
        if (QFileInfo(c).isFile())
            return c;
    return {};
}

void TImagemChamada::CarregarImagem(QLabel* imagem, const QString& caminho) {
    QString arquivo = caminho;
    if (caminho.trimmed().isEmpty() || !QFileInfo(caminho).isFile()) {
        arquivo = caminhoPlaceholder();
        if (arquivo.isEmpty())
            throw std::runtime_error(QStringLiteral("Imagem padrão \"%1\" não encontrada.")
                                         .arg(Placeholder)
                                         .toStdString());
    }
    QImageReader leitor(arquivo);
    // Auto-transform applies the orientation stored in the image file, so a photo taken on its
    // side is shown upright.
    leitor.setAutoTransform(true);
    const QImage figura = leitor.read();
    if (figura.isNull())
        throw std::runtime_error(QStringLiteral("Não foi possível ler a imagem \"%1\": %2")
                                     .arg(QDir::toNativeSeparators(arquivo), leitor.errorString())
                                     .toStdString());
    imagem->setPixmap(QPixmap::fromImage(figura));
}
