// Placeholder until the layer's first unit lands.
namespace zantrel_layer_screens { int present() { return 1; } }
