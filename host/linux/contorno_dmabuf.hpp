#pragma once

namespace quintabel::contorno_dmabuf {

// WebKitGTK 2.50 draws the page through DMA-BUF buffers. On an X server
// without the DRI3 extension (Xvfb, some remote and virtual displays) the
// first frame reaches the window and later ones do not, so the page looks
// frozen. There the shared-memory renderer is chosen instead, through the
// variable WebKit reads when it starts the web process. Call after GTK is
// initialised and before the first page loads. Can go once the WebKitGTK in
// use falls back by itself on such servers.
void aplicar_se_preciso();

}  // namespace quintabel::contorno_dmabuf
