// Placeholder until the layer's first unit lands.
namespace zantrel_layer_model { int present() { return 1; } }
