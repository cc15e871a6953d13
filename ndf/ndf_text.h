/*
** ndf_text.h -- texts between Kavro and a neutral data file: the
** character sets (Kavro's ISO 8859-1, the file's code page 850) and the
** printable form of double-byte texts.
**
** Single-byte text is converted byte by byte and written as it is.  In a
** double-byte text every character is a lead byte and a byte; the file
** holds each byte as two characters (low nibble + 32, high nibble + 32),
** and every change of lead byte as two ESC characters (27) followed by the
** lead byte written the same way.  A text that begins single-byte may
** switch to double-byte; it never switches back.
**
** The byte tables map ISO 8859-1 to code page 850 and back, except:
**  - to the file: 0x80-0x9F, 0xA0, 0xA1, 0xA5, 0xAD, 0xB0, 0xB8, 0xF7
**    become 0xA8; 0xAF becomes 0xF0 and 0xB7 becomes 0xF8;
**  - from the file: 0xAD, 0xBE, 0xEE, 0xF6, 0xF7, 0xFA, 0xFF and the code
**    page 850 characters without an ISO 8859-1 counterpart become 0xBF;
**    0xF0 becomes 0xAF and 0xF8 becomes 0xB7.
** Every other byte (ASCII included) goes there and back unchanged.
**
** Before the byte tables two small tables take precedence (their entries
** are written as they stand, not converted again):
**  - the table of ten two-character combinations holds three pairs, used
**    towards the file only: ESC ESC, CR LF and LF CR become two blanks,
**    since in a single-byte text ESC ESC would be read back as a shift to
**    double-byte, and a line end would end the record line; the length of
**    the text does not change;
**  - the table of fifteen single characters, used from the file only,
**    gives an ASCII look-alike instead of 0xBF for code page 850
**    characters that ISO 8859-1 lacks: 0x9F (f-hook) 'f', 0xD5 (dotless i) 'i', 0xF2 (double
**    low line) '_', and the box-drawing characters 0xB3 and 0xBA '|', 0xC4
**    '-', 0xCD '=', 0xC5, 0xCE, 0xDA, 0xBF, 0xC0, 0xD9, 0xC3, 0xB4 '+'.
** Neither table touches a character the byte tables carry faithfully.
**
** Decisions: byte mode 1 is single-byte, any other is double-byte (2).  The
** decoder stops at the end of its input: a shift (ESC ESC) without its two
** characters, a double-byte character without its second character, or a
** character outside 32-47 where a nibble is expected is a format error
** (050010 with the NDF file and the current line).  A double-byte text of
** odd length is refused by the encoder (result 1, the whole characters
** are encoded).
*/
#ifndef ZV_NDF_NDF_TEXT_H
#define ZV_NDF_NDF_TEXT_H

#include <string>

#define NDF_ESC 27

/* ISO 8859-1 to code page 850 (and back), n bytes; out may be in. */
void ndf_ConvertTextToNdf(char *out, const char *in, long n);
void ndf_ConvertTextFromNdf(char *out, const char *in, long n);

/* Kavro text (*length bytes) of a byte mode into its file form: *out,
** *length its length.  0, or 1 for a double-byte text of odd length. */
int ndf_EncodeText(std::string *out, const char *text, long *length, int byte_mode);
/* File form (n characters) into Kavro text: *out, its *byte_mode (1, or 2
** once a shift was met).  0, or 1 after a format error (reported). */
int ndf_DecodeText(const char *in, long n, std::string *out, int *byte_mode);

#endif
