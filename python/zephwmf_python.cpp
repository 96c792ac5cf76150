// The Python binding's native part (zephwmf._zephwmf): the rendering library
// over Python buffers, pixels into NumPy arrays, PNGs into bytes.  The
// library runs with the interpreter's lock released, so that threads (a Dask
// worker's, say) render at the same time.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>

#include "png_output.h"
#include "zephrender.h"

namespace py = pybind11;

namespace {

// A failure of the library, raised in Python as zephwmf.Error.
struct RenderFailure {
    int32_t code;
    std::string message;
};

// The message is copied into the exception's string, since callers pass text from a
// ZephRenderError on their own stack, which is gone once the throw unwinds them.
[[noreturn]] void Fail(int32_t code, const char *message) { throw RenderFailure{code, message}; }

ZephRenderOptions Options(double dpi, double scale, int32_t width, int32_t height, uint32_t background,
                          bool transparent) {
    ZephRenderOptions o;
    Zeph_RenderOptionsInit(&o);
    o.Dpi = dpi;
    o.Scale = scale;
    o.Width = width;
    o.Height = height;
    o.Background = background;
    o.Transparent = transparent ? 1 : 0;
    return o;
}

// A borrowed view: it holds no reference to the Python object, so the buffer_info it was made from
// must outlive it.
struct Bytes {
    const void *data;
    size_t size;
};

Bytes Contiguous(const py::buffer_info &info) {
    return Bytes{info.ptr, static_cast<size_t>(info.size) * static_cast<size_t>(info.itemsize)};
}

ZephPictureInfo PictureInfo(const Bytes &bytes, const ZephRenderOptions &o) {
    ZephPictureInfo info{};
    ZephRenderError error{};
    int32_t result;
    {
        // The lock comes back at the closing brace, before the result is checked and a failure
        // thrown. Only raw pointers and C++ locals are used while it is released.
        py::gil_scoped_release unlocked;
        result = Zeph_RenderInfo(bytes.data, bytes.size, &o, &info, &error);
    }
    if (result != ZEPH_RENDER_OK) Fail(result, error.Message);
    return info;
}

py::tuple Info(py::buffer data, double dpi, double scale, int32_t width, int32_t height, uint32_t background,
               bool transparent) {
    // Held until the function returns, so that the exporter keeps the memory in place while other
    // Python threads run.
    const py::buffer_info buffer = data.request();
    const ZephPictureInfo info =
        PictureInfo(Contiguous(buffer), Options(dpi, scale, width, height, background, transparent));
    return py::make_tuple(info.Format == ZEPH_RENDER_FORMAT_EMF ? "emf" : "wmf", info.Width, info.Height,
                          info.Channels, info.WidthInches, info.HeightInches);
}

py::array_t<uint8_t> Render(py::buffer data, double dpi, double scale, int32_t width, int32_t height,
                            uint32_t background, bool transparent) {
    const py::buffer_info buffer = data.request();
    const Bytes bytes = Contiguous(buffer);
    const ZephRenderOptions o = Options(dpi, scale, width, height, background, transparent);
    // The size is worked out first because the array has to exist before the library can draw into
    // it; both calls get the same bytes and options, so that their sizes agree.
    const ZephPictureInfo info = PictureInfo(bytes, o);
    ZephRenderError error{};
    int32_t result;
    py::array_t<uint8_t> pixels({static_cast<py::ssize_t>(info.Height), static_cast<py::ssize_t>(info.Width),
                                 static_cast<py::ssize_t>(info.Channels)});
    uint8_t *out = pixels.mutable_data();
    // Bytes per row, with no padding: 640 pixels of 3 channels give 1920, and 480 such rows a
    // buffer of 921600 bytes.
    const size_t stride = static_cast<size_t>(info.Width) * static_cast<size_t>(info.Channels);
    {
        py::gil_scoped_release unlocked;
        result = Zeph_RenderInto(bytes.data, bytes.size, &o, out, stride * static_cast<size_t>(info.Height), stride,
                                 &error);
    }
    if (result != ZEPH_RENDER_OK) Fail(result, error.Message);
    return pixels;
}

struct PngTarget {
    PngWriter png;  // one thread: callers run several renders at once
    std::string bytes;
    ZephPictureInfo info{};
    std::string why;
    bool failed = false;
};

// Runs with the lock released, so it gathers the PNG in a std::string; ToPng makes the Python
// object once the lock is back.
bool Append(void *context, const uint8_t *bytes, size_t size) {
    static_cast<PngTarget *>(context)->bytes.append(reinterpret_cast<const char *>(bytes), size);
    return true;
}

int32_t PngRow(void *context, const uint8_t *row, int32_t y) {
    auto *t = static_cast<PngTarget *>(context);
    // Begin waits for row 0 because it needs the picture's size, which Zeph_RenderRows has to have
    // put into t->info by then.
    if (y == 0 && !t->png.Begin(Append, t, t->info.Width, t->info.Height, t->info.Channels, false, &t->why))
        return t->failed = true, 1;
    if (!t->png.Row(row)) return t->failed = true, 1;
    return 0;
}

py::bytes ToPng(py::buffer data, double dpi, double scale, int32_t width, int32_t height, uint32_t background,
                bool transparent) {
    const py::buffer_info buffer = data.request();
    const Bytes bytes = Contiguous(buffer);
    const ZephRenderOptions o = Options(dpi, scale, width, height, background, transparent);
    PngTarget target;
    ZephRenderError error{};
    bool finished = false;
    int32_t result;
    {
        py::gil_scoped_release unlocked;
        result = Zeph_RenderRows(bytes.data, bytes.size, &o, PngRow, &target, &target.info, &error);
        // Finish is not run after a failed render. When Finish itself fails, the result is still
        // OK and only `finished` tells, which the check below catches.
        finished = result == ZEPH_RENDER_OK && target.png.Finish(&target.why);
    }
    // Tested before the library's own result: a row refused by PngRow can also end the render with
    // an error code, and the encoder's reason in `why` would be lost.
    if (target.failed || (result == ZEPH_RENDER_OK && !finished))
        throw std::runtime_error("cannot encode the PNG: " + target.why);
    if (result != ZEPH_RENDER_OK) Fail(result, error.Message);
    return py::bytes(target.bytes);
}

}  // namespace

PYBIND11_MODULE(_zephwmf, m) {
    m.doc() = "Native part of zephwmf: metafile bytes to pixels and PNGs";
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const RenderFailure &e) {
            const char *name = Zeph_RenderResultName(e.code);
            // Looked up when raised rather than at module load, so zephwmf need not have defined
            // Error yet when it imports this module.
            py::object error = py::module_::import("zephwmf").attr("Error");
            // A tuple given as the value becomes the exception's arguments: message, code and
            // name, the name empty when the code has none.
            PyErr_SetObject(error.ptr(), py::make_tuple(e.message, e.code, name ? name : "").ptr());
        }
    });
    m.def("info", &Info, py::arg("data"), py::arg("dpi"), py::arg("scale"), py::arg("width"), py::arg("height"),
          py::arg("background"), py::arg("transparent"));
    m.def("render", &Render, py::arg("data"), py::arg("dpi"), py::arg("scale"), py::arg("width"),
          py::arg("height"), py::arg("background"), py::arg("transparent"));
    m.def("to_png", &ToPng, py::arg("data"), py::arg("dpi"), py::arg("scale"), py::arg("width"),
          py::arg("height"), py::arg("background"), py::arg("transparent"));
}
