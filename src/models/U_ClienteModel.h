#pragma once

// A customer record. Customers are neither kept nor read; the customer controller owns one only
// as the host of the postal-code lookup.
class TClienteModel {};
