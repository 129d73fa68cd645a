#pragma once

#include <QIcon>

// Small icons drawn in code, so they show on any machine whatever fonts it has.
QIcon iconeOlho(); // "show the password"
QIcon iconeCalculadora(); // opens the pop-up calculator
QIcon iconeEmbalagem(); // a closed box
QIcon iconeCaixaRegistradora(); // a cash register
