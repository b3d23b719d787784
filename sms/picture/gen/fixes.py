"""Hand-drawn rows that replace generated ones: the vowel signs that stand alone in the
Tavel encoding render poorly on their own, and they must line up with the consonant they
are drawn against (pre moves them back over it)."""


def rows(first, *drawn):
    out = [''] * 9
    for i, r in enumerate(drawn):
        out[first + i] = r
    return out


FIXES = {
    0x92: rows(0, " ###", "   #"),                                    # i sign, over the top
    0x93: rows(0, "####", "  ##"),                                    # ii sign, curled
    0x94: rows(3, "## ", "  #", " ##", "## "),                        # u sign of loan letters
    0x95: rows(2, "##  ", "  # ", " ## ", "  ##", "### "),            # uu sign of loan letters
    0x96: rows(5, "  ##", " # #", "#  #", " ## "),                    # uu tail
    0x97: rows(1, "  ## ", " #  #", "#  # ", "# #  ", "#  ##", " ### "),  # e sign
    0xFE: rows(1, "####", "#   ", "#   ", "#   ", "#  #", " ## "),     # ee sign
    0x85: rows(1, " ##   ", "#  #  ", "#     ", "#     ", "#     ", "######"),  # u
    # L with the u and uu signs, and shri: too much detail for the sampling.
    0xE6: rows(1, " ######", "#  # # ", "#  # # ", "#### # ", "# ## # ", " ### # ", "   ### ", "     ##"),
    0xE7: rows(1, " ######", "#  # # ", "#  # # ", "#### # ", "# ## # ", " ### # ", "  #####", "  #  ##"),
    0xFD: rows(0, "     ###", " ## #  #", "#  ##   ", "  # #   ", "##  #   ", "#  ##   ", " ## #   ", "    #   "),
    # r with the u sign: the sampled strokes of the letter run together.
    0xEC: rows(1, "####   ", "# # #  ", "# # #  ", "# # #  ", "# # #  ", "# # # #", "#######", "#      "),
}
