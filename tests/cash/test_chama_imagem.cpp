// The product-picture loader: the product's picture when its file exists, otherwise the
// placeholder "SemImg.jpg" (working folder first, then beside the program, then the built-in).
#include "pos/UChamaImagem.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {
// Both sides are converted to RGB32 so that a comparison tests the pixels and not the formats the
// label and the loader happen to use.
QImage mostrada(const QLabel& l) {
    return l.pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}
QImage doArquivo(const QString& caminho) {
    return QImage(caminho).convertToFormat(QImage::Format_RGB32);
}

// Writes a solid image and stops the whole run if it cannot. It returns the path so it can be used
// inline.
QString salvar(const QString& caminho, const QColor& cor, const QSize& tamanho = {12, 8}) {
    QImage img(tamanho, QImage::Format_RGB32);
    img.fill(cor);
    if (!img.save(caminho))
        qFatal("could not write %s", qPrintable(caminho));
    return caminho;
}
} // namespace

class TestChamaImagem : public QObject {
    Q_OBJECT
    QTemporaryDir pasta; // working folder of each test
    QString anterior;

private slots:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        anterior = QDir::currentPath();
        // Working in the temporary folder lets one test put a "SemImg.jpg" there. The check after
        // it makes sure no copy sits beside the program, so the built-in resource is what the
        // other tests fall back to.
        QVERIFY(QDir::setCurrent(pasta.path()));
        QVERIFY(
            !QFile::exists(QDir(QCoreApplication::applicationDirPath()).filePath("SemImg.jpg")));
    }
    void cleanupTestCase() { QDir::setCurrent(anterior); }
    // Removing the working-folder placeholder after each test keeps it visible only to the test
    // that creates it.
    void cleanup() { QFile::remove(pasta.filePath(QStringLiteral("SemImg.jpg"))); }

    void showsThePictureOrThePlaceholder_data() {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<bool>("propria"); // the product's own picture is shown
        const QString figura = salvar(pasta.filePath(QStringLiteral("produto.png")), Qt::blue);
        QTest::newRow("picture file exists") << figura << true;
        QTest::newRow("no picture path") << QString() << false;
        QTest::newRow("path not on this computer")
            << QStringLiteral("C:/Imagens/produto.jpg") << false;
        // The path exists but is a folder, so it still counts as no picture.
        QTest::newRow("path names a folder") << pasta.path() << false;
    }
    void showsThePictureOrThePlaceholder() {
        QFETCH(QString, caminho);
        QFETCH(bool, propria);
        QLabel caixa;
        TImagemChamada::CarregarImagem(&caixa, caminho);
        // The expected picture is either the product's file or the built-in ":/SemImg.jpg"
        // resource.
        QCOMPARE(mostrada(caixa), doArquivo(propria ? caminho : QStringLiteral(":/SemImg.jpg")));
    }

    void placeholderInTheWorkingFolderComesFirst() {
        salvar(pasta.filePath(QStringLiteral("SemImg.jpg")), Qt::red);
        QCOMPARE(TImagemChamada::caminhoPlaceholder(),
                 QDir::current().filePath(QStringLiteral("SemImg.jpg")));
        QLabel caixa;
        TImagemChamada::CarregarImagem(&caixa, QStringLiteral("nao-existe.jpg"));
        QCOMPARE(mostrada(caixa), doArquivo(pasta.filePath(QStringLiteral("SemImg.jpg"))));
        // The red file differs from the built-in placeholder, so this proves the working-folder
        // copy was the one loaded.
        QVERIFY(mostrada(caixa) != doArquivo(QStringLiteral(":/SemImg.jpg")));
    }

    void unreadablePictureRaisesAndKeepsThePrevious() {
        const QString bom = salvar(pasta.filePath(QStringLiteral("bom.png")), Qt::green);
        QFile ruim(pasta.filePath(QStringLiteral("ruim.jpg")));
        QVERIFY(ruim.open(QIODevice::WriteOnly));
        ruim.write("isto nao e uma imagem");
        ruim.close();

        QLabel caixa;
        TImagemChamada::CarregarImagem(&caixa, bom);
        // A file that exists but cannot be decoded raises std::runtime_error instead of falling
        // back to the placeholder, and the label keeps the green picture it had.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 TImagemChamada::CarregarImagem(&caixa, ruim.fileName()));
        QCOMPARE(mostrada(caixa), doArquivo(bom));
    }
};

QTEST_MAIN(TestChamaImagem)
#include "test_chama_imagem.moc"
