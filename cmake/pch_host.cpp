// The one source of a target that only precompiles headers for the others
// (cmake/PrecompiledHeaders.cmake).
