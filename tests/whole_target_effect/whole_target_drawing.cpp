// Linked only into the tests' second copy of the effect: that copy draws, clears and reads every
// target whole, so tests can compare its frames with the shipped effect's.
#include "render/draw_area.h"

namespace {

[[maybe_unused]] const bool kWholeTargets = [] {
  SetWholeTargetDrawing(true);
  return true;
}();

}  // namespace
