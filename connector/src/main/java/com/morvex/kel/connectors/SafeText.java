package com.morvex.kel.connectors;

import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * What may be shown: a text without passwords, and without characters that would steer a terminal. Takes time
 * with the text's length, because a sender may have a part in it.
 */
final class SafeText {
    private static final Pattern SECRET = Pattern.compile("password|passwd|credentials", Pattern.CASE_INSENSITIVE);
    private static final String MASK = "***";
    private static final int LONGEST_NAME = 40;   // of what may follow in a name before its value

    private SafeText() {}

    static String of(String text) { return text == null ? null : escaped(withoutLogins(withoutSecrets(text))); }

    /** Masks what stands behind "password=" and the like, up to what ends a value in a URL or a sentence. */
    private static String withoutSecrets(String text) {
        StringBuilder safe = new StringBuilder();
        int copied = 0;
        Matcher secret = SECRET.matcher(text);
        while (secret.find()) {
            int value = valueBehind(text, secret.start());
            if (value < copied) continue;   // none, or masked already
            int end = value;
            while (end < text.length() && !endsValue(text.charAt(end))) ++end;
            if (end == value) continue;
            safe.append(text, copied, value).append(MASK);
            copied = end;
        }
        return copied == 0 ? text : safe.append(text, copied, text.length()).toString();
    }

    /** Where the value begins of a name that the secret is a part of; -1 when it is none. */
    private static int valueBehind(String text, int secret) {
        int at = secret;
        while (at < text.length() && at < secret + LONGEST_NAME && isOfName(text.charAt(at))) ++at;
        while (at < text.length() && text.charAt(at) == ' ') ++at;
        if (at == text.length() || (text.charAt(at) != '=' && text.charAt(at) != ':')) return -1;
        ++at;
        while (at < text.length() && text.charAt(at) == ' ') ++at;
        return at;
    }

    private static boolean isOfName(char c) { return Character.isLetterOrDigit(c) || "._-$".indexOf(c) >= 0; }

    private static boolean endsValue(char c) { return Character.isWhitespace(c) || "&;,()\"'".indexOf(c) >= 0; }

    /** Masks the password of tcp://user:password@host. */
    private static String withoutLogins(String text) {
        StringBuilder safe = new StringBuilder();
        int copied = 0;
        for (int at = text.indexOf("://"); at >= 0; at = text.indexOf("://", at + 3)) {
            int end = at + 3;
            while (end < text.length() && !endsValue(text.charAt(end)) && "/?".indexOf(text.charAt(end)) < 0) ++end;
            int host = text.lastIndexOf('@', end - 1);
            int colon = text.indexOf(':', at + 3);
            if (host < at || colon < 0 || colon > host) continue;
            safe.append(text, copied, colon + 1).append(MASK);
            copied = host;
        }
        return copied == 0 ? text : safe.append(text, copied, text.length()).toString();
    }

    private static String escaped(String text) {
        if (text.chars().allMatch(SafeText::isHarmless)) return text;
        StringBuilder safe = new StringBuilder();
        text.chars().forEach(c -> {
            if (isHarmless(c)) safe.append((char) c);
            else safe.append(String.format("\\u%04X", c));
        });
        return safe.toString();
    }

    private static boolean isHarmless(int c) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
        boolean separates = c == '\u2028' || c == '\u2029';
        boolean reverses = (c >= '\u202A' && c <= '\u202E') || (c >= '\u2066' && c <= '\u2069');
        return !separates && !reverses;
    }
}
