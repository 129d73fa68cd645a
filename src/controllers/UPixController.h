#pragma once

#include "fiscal/PixBrCode.h"
#include "models/U_PixModel.h"

#include <memory>

class TPixController {
public:
    TPixController() : m_model(std::make_unique<TPixModel>()) {}
    TPixModel& PixModel() { return *m_model; }

    // Stamps the session company's tenant keys and reads / stores its Pix data.
    bool Consultar();
    void Alterar();

    // The model's data as the BR Code builder takes them (no key: not definido()).
    pix::Recebedor Recebedor() const;

private:
    std::unique_ptr<TPixModel> m_model;
};
