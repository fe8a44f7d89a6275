// Placeholder until the layer's first unit lands.
namespace zantrel_layer_app_ops { int present() { return 1; } }
