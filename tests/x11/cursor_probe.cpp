// Prints a fingerprint of the pointer's cursor image (size, hot spot, pixel hash).
// Usage: cursor_probe            the cursor shown now
//        cursor_probe hand|arrow the system's hand or arrow cursor, shown on a window
//                                of the probe's own under the pointer for the reading
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

static int print_current(Display *d)
{
    XFixesCursorImage *img = XFixesGetCursorImage(d);
    if (!img)
        return 1;
    unsigned long hash = 5381;
    for (int i = 0; i < img->width * img->height; i++)
        hash = hash * 33 + (img->pixels[i] & 0xffffffffUL);
    printf("%dx%d@%d,%d:%lx\n", img->width, img->height, img->xhot, img->yhot, hash);
    XFree(img);
    return 0;
}

int main(int argc, char **argv)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    int ev, err;
    if (!XFixesQueryExtension(d, &ev, &err))
        return 3;
    int rc;
    if (argc < 2) {
        rc = print_current(d);
    } else {
        unsigned shape = strcmp(argv[1], "hand") == 0 ? XC_hand2 : XC_left_ptr;
        Window root = DefaultRootWindow(d), child;
        int rx, ry, wx, wy;
        unsigned mask;
        XQueryPointer(d, root, &root, &child, &rx, &ry, &wx, &wy, &mask);
        XSetWindowAttributes a = {};
        a.override_redirect = True;
        Window w = XCreateWindow(d, root, rx - 20, ry - 20, 40, 40, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect, &a);
        XDefineCursor(d, w, XCreateFontCursor(d, shape));
        XMapRaised(d, w);
        XSync(d, False);
        usleep(200000);
        rc = print_current(d);
        XDestroyWindow(d, w);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return rc;
}
