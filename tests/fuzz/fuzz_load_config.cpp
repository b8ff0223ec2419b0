// Settings-file reader (options record, then the fifteen tables) on arbitrary unpacked contents,
// fed through an in-memory packed file. The first byte chooses whether the input is the whole
// content or a patch over a valid one at the offset in the next two bytes, and whether the options
// record's checksum is made right first, so the fuzzer also reaches the checks behind it.
#include <allegro.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/globals.h"
#include "data/le_codec.h"
#include "records/hisc.h"
#include "records/options.h"

namespace {
struct Mem {
    const unsigned char *p;
    long size, pos;
};
int m_close(void *) { return 0; }
int m_getc(void *u)
{
    Mem *m = (Mem *)u;
    return m->pos < m->size ? m->p[m->pos++] : EOF;
}
int m_ungetc(int c, void *u)
{
    Mem *m = (Mem *)u;
    if (m->pos > 0)
        m->pos--;
    return c;
}
long m_read(void *dst, long n, void *u)
{
    Mem *m = (Mem *)u;
    long k = m->size - m->pos < n ? m->size - m->pos : n;
    if (k <= 0) return 0; // an empty input has no buffer to copy from
    memcpy(dst, m->p + m->pos, k);
    m->pos += k;
    return k;
}
int m_putc(int, void *) { return EOF; }
long m_write(const void *, long, void *) { return 0; }
int m_seek(void *u, int off)
{
    Mem *m = (Mem *)u;
    m->pos = m->pos + off > m->size ? m->size : m->pos + off;
    return 0;
}
int m_eof(void *u)
{
    Mem *m = (Mem *)u;
    return m->pos >= m->size;
}
int m_error(void *) { return 0; }
const PACKFILE_VTABLE mem_vtable = {m_close, m_getc, m_ungetc, m_read,  m_putc,
                                    m_write, m_seek, m_eof,    m_error};
}  // namespace

static std::vector<unsigned char> valid_content;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    set_uformat(U_ASCII);
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_check_mode(1);   // no log file
    for (int i = 0; i < NUM_HISC_TABLES; i++)
        hisc_tables[i] = make_hisc_table(hisc_names[i]);
    // A valid content as save_config writes it: default options, then the tables.
    Toptions o;
    memset(&o, 0, sizeof o);
    reset_options(&o);
    o.checksum = generate_options_checksum(&o);
    valid_content.resize(OPTIONS_RECORD_SIZE);
    options_to_bytes(&o, valid_content.data());
    for (int i = 0; i < NUM_HISC_TABLES; i++) {
        reset_hisc_table(hisc_tables[i], "Gorvin", 1000, 0);
        hisc_tables[i]->posts[0].value = 100 + i;
        for (int k = 0; k < HISC_POSTS; k++) {
            Thisc *e = &hisc_tables[i]->posts[k];
            unsigned char entry[40];
            LeWriter w(entry, sizeof entry);
            w.chars(e->name, 32);
            w.u32(e->value);
            w.i32(generate_checksum(e));
            valid_content.insert(valid_content.end(), entry, entry + 40);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<unsigned char> content;
    if (data[0] & 2) {
        content.assign(data + 1, data + size);
    } else {
        content = valid_content;
        size_t at = size >= 3 ? (data[1] | (data[2] << 8)) % content.size() : 0;
        for (size_t i = 3; i < size; i++)
            if (at + i - 3 < content.size())
                content[at + i - 3] = data[i];
        if (data[0] & 4)   // and cut it there
            content.resize(at);
    }
    if ((data[0] & 1) && content.size() >= OPTIONS_RECORD_SIZE) {
        Toptions o;
        options_from_bytes(&o, content.data());
        le_put_i32(content.data() + 4, generate_options_checksum(&o));
    }
    Mem m = {content.data(), (long)content.size(), 0};
    PACKFILE *pf = pack_fopen_vtable(&mem_vtable, &m);
    if (!pf)
        return 0;
    Toptions o;
    memset(&o, 0, sizeof o);
    read_config(&o, pf);
    pack_fclose(pf);

    // What the rest of the game relies on after a load.
    if (o.flash < 0 || o.flash > 2 || o.floor_size < 0 || o.floor_size > 4 || o.start_speed < 0 ||
        o.start_speed > 5 || o.gravity < 0 || o.gravity > 2 || o.msc_volume < 0 ||
        o.msc_volume > 250 || o.snd_volume < 0 || o.snd_volume > 250 || o.sort_method < 1 ||
        o.sort_method > 4 || !memchr(o.lastProfile, 0, sizeof o.lastProfile))
        abort();
    for (int i = 0; i < NUM_HISC_TABLES; i++) {
        Thisc_table *t = hisc_tables[i];
        for (int k = 0; k < HISC_POSTS; k++)
            if (!memchr(t->posts[k].name, 0, 32))
                abort();
        int place = qualify_hisc_table(t, (unsigned)size);
        if (place < 0 || place > HISC_POSTS)
            abort();
        enter_hisc_table(t, (unsigned)size, "fuzz");
        sort_hisc_table(t);
    }
    return 0;
}
