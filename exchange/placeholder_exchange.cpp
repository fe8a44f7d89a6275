// Placeholder until the layer's first unit lands.
namespace zantrel_layer_exchange { int present() { return 1; } }
