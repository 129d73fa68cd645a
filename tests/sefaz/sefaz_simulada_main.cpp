// sefaz-simulada: the tests' stand-in of the state's NFC-e authorisation service, for the demo
// (./run starts it on loopback). Not a real service: it authorises whatever passes its checks.
// Usage: sefaz-simulada SERVIDOR.pem SERVIDOR.key CLIENTES.pem PASTA_ESQUEMAS ID_CSC PORTA
// The CSC comes on the standard input (first line).
#include "sefaz/SefazSimulada.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 7) {
        std::cerr << "uso: sefaz-simulada SERVIDOR.pem SERVIDOR.key CLIENTES.pem PASTA_ESQUEMAS "
                     "ID_CSC PORTA  (CSC pela entrada padrão)\n";
        return 2;
    }
    std::string csc;
    std::getline(std::cin, csc);
    SefazSimulada s(a[1], a[2], a[3], a[4], QByteArray::fromStdString(csc), a[5].toInt(),
                    quint16(a[6].toUInt()));
    if (s.porta() == 0) {
        std::cerr << "sefaz-simulada: porta em uso: " << a[6].toStdString() << "\n";
        return 1;
    }
    std::cout << s.url().toStdString() << std::endl;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&s] {
        for (const QString& e : s.erros())
            std::cerr << "sefaz-simulada: " << e.toStdString() << "\n";
    });
    return app.exec();
}
