package com.morvex.kel.connectors;

import java.util.Locale;
import java.util.regex.Pattern;

/** What may be shown: a text without passwords, and without characters that would steer a terminal. */
final class SafeText {
    // Up to what ends a value in a URL, an option or a sentence.
    private static final Pattern NAMED =
            Pattern.compile("(?i)([\\w.$-]*password[\\w.$-]*\\s*[=:]\\s*)[^\\s&;,()\"']+");
    // tcp://user:secret@host
    private static final Pattern IN_AUTHORITY = Pattern.compile("(://[^\\s/:@\"'(),]*:)[^\\s/?\"'(),]*@");

    private SafeText() {}

    static String of(String text) {
        if (text == null) return null;
        String masked = text;
        if (masked.contains("://")) masked = IN_AUTHORITY.matcher(masked).replaceAll("$1***@");
        if (masked.toLowerCase(Locale.ROOT).contains("password")) {
            masked = NAMED.matcher(masked).replaceAll("$1***");
        }
        return masked.chars().allMatch(SafeText::isHarmless) ? masked : escaped(masked);
    }

    private static boolean isHarmless(int c) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
        boolean separates = c == '\u2028' || c == '\u2029';
        boolean reverses = (c >= '\u202A' && c <= '\u202E') || (c >= '\u2066' && c <= '\u2069');
        return !separates && !reverses;
    }

    private static String escaped(String text) {
        StringBuilder safe = new StringBuilder();
        text.chars().forEach(c -> {
            if (isHarmless(c)) safe.append((char) c);
            else safe.append(String.format("\\u%04X", c));
        });
        return safe.toString();
    }
}
