#pragma once

#include "fiscal/NotaFiscal.h"

class Call;

// A note's IBS/CBS from the server (SP_IbsCbsNFCe, `q` ready with the note and the tenant keys):
// whether it carries the group, its issue year's rates and each item's CST, cClassTrib and
// reductions, matched to the note's items in order.
void completarIbsCbs(Call& q, nfce::Nota& nota);
