// Beast's non-template code, compiled once for the whole program: the units that include Beast do
// so with BOOST_BEAST_SEPARATE_COMPILATION, which leaves that code to this one.
#include <boost/beast/src.hpp>
