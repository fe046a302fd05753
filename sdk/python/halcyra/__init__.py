"""The Halcyra service-terminal driver's host-side Python packages."""
