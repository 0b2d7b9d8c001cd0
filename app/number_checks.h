#pragma once

namespace CLI {
class Validator;
}

namespace quillrun {

// CLI11's range check lets NaN through (it compares false both ways), and infinities pass it;
// this refuses both, each with a message of its own.
CLI::Validator FiniteNumber();
// CLI11 takes "-1" for an unsigned number and wraps it round; a seed or a count is digits only.
CLI::Validator WholeNumber();

}  // namespace quillrun
