// sefaz-simulada: the tests' stand-in of the state's NFC-e service, for the demo (./run).
// Usage: sefaz-simulada PASTA_CERTIFICADOS PASTA_ESQUEMAS CSC ID_CSC PORTA
#include "sefaz/CertificadosTeste.h"
#include "sefaz/SefazSimulada.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6) {
        std::cerr << "uso: sefaz-simulada PASTA_CERTIFICADOS PASTA_ESQUEMAS CSC ID_CSC PORTA\n";
        return 2;
    }
    const CertificadosTeste c = CertificadosTeste::criar(a[1]);
    SefazSimulada s(c.servidorCert, c.servidorChave, c.certificadoLoja, a[2], a[3].toLatin1(),
                    a[4].toInt(), quint16(a[5].toUInt()));
    if (s.porta() == 0) {
        std::cerr << "sefaz-simulada: porta em uso\n";
        return 1;
    }
    std::cout << s.url().toStdString() << std::endl;
    return app.exec();
}
