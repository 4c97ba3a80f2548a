// StatTools: the analysis components.
//
// TMtxHypothesisTest, TMtxMulLinReg, TMtxNonLinReg, TMtxAnova and TMtxPCA wrap Korrib's
// routines into objects a program configures through published properties, streams with its
// settings (ComponentStream.h) and recomputes on change. They share the frame of StatBase.h.
// Every component class is in the class registry by its name once the library is loaded.
#pragma once

#include <tesmora/MtxAnova.h>
#include <tesmora/MtxHypothesisTest.h>
#include <tesmora/MtxPCA.h>
#include <tesmora/MtxRegression.h>
#include <tesmora/StatBase.h>
#include <tesmora/TesmoraExport.h>

TESMORA_EXPORT_BEGIN

namespace Tesmora {

/// Registers the component classes by name; done when the library loads, harmless to repeat.
void RegisterStatTools();

}  // namespace Tesmora

TESMORA_EXPORT_END
