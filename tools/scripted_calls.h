// How many requests a scripted behaviour of a test peer answers. Shared by the keyboard simulator
// and the content server, so that a test can drive both.
#pragma once

namespace crateloom::tools {

// Next: the next request of the kind (several queue up in order). Every: every request of the
// kind from now on, once the ones scripted singly are used up.
enum class Calls { Next, Every };

}  // namespace crateloom::tools
