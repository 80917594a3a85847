// Compiled into the tests as well: the mesh tests build their fixtures with it.
#include "content/lib/mesh_write.cpp"
