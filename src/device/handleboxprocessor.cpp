#include "handleboxprocessor.h"

HandleBoxProcessor::HandleBoxProcessor() = default;

HandleBoxProcessor::~HandleBoxProcessor() = default;
