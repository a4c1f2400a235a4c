// The build's converter of form descriptions: reads the text form from the
// tree and writes the binary form stream the program embeds. With a picture
// class and file, the one empty Picture.Data of the text gets the value the
// form reader takes (the class name as a short string, a 32-bit little-endian
// byte count, the file's bytes), so the committed text carries no picture.
//
// form_convert FORM.dfm OUT [CLASS PICTURE]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "framework/form_binary.h"
#include "framework/form_stream_writer.h"
#include "framework/form_text.h"

namespace {

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw vcl::Exception(std::string(path) + ": cannot be read");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Passes every part on, putting the picture into the empty Picture.Data.
class PictureFiller : public vcl::FormSink {
public:
    PictureFiller(vcl::FormSink& out, std::vector<std::uint8_t> picture) : out_(out), picture_(std::move(picture)) {}
    void object(const std::string& name, const std::string& cls, int where) override { out_.object(name, cls, where); }
    void property(const std::string& name, vcl::PropValue v, int where) override {
        if (!picture_.empty() && v.kind == vcl::PropValue::Binary && v.binary().empty() &&
            name == "Picture.Data") {
            if (filled_) throw vcl::Exception("more than one empty Picture.Data; which picture goes where?");
            v.bytes = picture_;
            filled_ = true;
        }
        out_.property(name, std::move(v), where);
    }
    void end() override { out_.end(); }
    bool filled() const { return filled_; }

private:
    vcl::FormSink& out_;
    std::vector<std::uint8_t> picture_;
    bool filled_ = false;
};

std::vector<std::uint8_t> pictureValue(const std::string& cls, const std::string& file) {
    if (cls.empty() || cls.size() > 255) throw vcl::Exception("bad picture class name '" + cls + "'");
    std::vector<std::uint8_t> v{std::uint8_t(cls.size())};
    v.insert(v.end(), cls.begin(), cls.end());
    for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(file.size() >> (8 * i)));
    v.insert(v.end(), file.begin(), file.end());
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: form_convert FORM.dfm OUT [CLASS PICTURE]\n");
        return 2;
    }
    try {
        const std::string text = readFile(argv[1]);
        vcl::formstream::StreamWriter writer;
        std::vector<std::uint8_t> picture;
        if (argc == 5) picture = pictureValue(argv[3], readFile(argv[4]));
        PictureFiller filler(writer, std::move(picture));
        vcl::parseFormText(text, argv[1], filler);
        if (argc == 5 && !filler.filled()) throw vcl::Exception("no empty Picture.Data to fill (picture bytes committed?)");
        const std::vector<std::uint8_t> out = writer.bytes();
        std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        if (!o.flush()) throw vcl::Exception(std::string(argv[2]) + ": cannot be written");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "form_convert: %s\n", e.what());
        return 1;
    }
    return 0;
}
