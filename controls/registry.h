// The controls' classes, made known to the form reader by name.
#pragma once

namespace vcl {

// Registers every class of this layer (TImageShape) for descriptions to
// name; called before a description that uses them is read. Once is enough;
// later calls do nothing.
void registerControlClasses();

}  // namespace vcl
