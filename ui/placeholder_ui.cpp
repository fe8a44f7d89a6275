// Placeholder until the layer's first unit lands.
namespace zantrel_layer_ui { int present() { return 1; } }
