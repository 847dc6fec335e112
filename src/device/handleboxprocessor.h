#pragma once

#include "phb02interface.h"

// The program's handwheel key handler.
class HandleBoxProcessor : public PHB02Interface
{
public:
    HandleBoxProcessor();
    ~HandleBoxProcessor() override;
};
