// Asio's non-template code, compiled once for the whole program: the units that include Asio do so
// with BOOST_ASIO_SEPARATE_COMPILATION, which leaves that code to this one. Beast's is apart, in
// beast_library.cpp: together they made one of the slowest units to build.
#include <boost/asio/impl/src.hpp>
